#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellam::platform {

// A zip archive opened for reading through libzip (a Gecko program's omni.ja, a language pack's .xpi);
// closed with the object. What it reads is bounded: the archive's size, what opening may read of its
// central directory (some 90 000 entries at most), and every entry by the caller's limit. Safe to share
// between threads: libzip keeps per-archive state even when reading, so reads take turns.
class ZipArchive {
public:
    // Absent when the file is missing, not a regular file, larger than 256 MiB, not a zip, damaged, or its
    // central directory is larger than the bound.
    static std::optional<ZipArchive> open(const std::filesystem::path& path);

    ZipArchive(ZipArchive&&) noexcept;
    ZipArchive& operator=(ZipArchive&&) noexcept;
    ~ZipArchive();

    // The entry's bytes; absent when there is no entry of that name (matched exactly, never as a path),
    // when it is larger than maxBytes (by its stated size before inflating, and while inflating, since the
    // stated size can lie), or damaged (a CRC error, truncated or encrypted data).
    std::optional<std::string> read(std::string_view name, std::size_t maxBytes) const;
    // The names of the entries that start with prefix, folders ("chrome/") included, in the archive's
    // order, at most `limit` of them.
    std::vector<std::string> names(std::string_view prefix, std::size_t limit) const;

private:
    struct Handle;
    explicit ZipArchive(std::unique_ptr<Handle> handle);

    std::unique_ptr<Handle> handle_;
};

} // namespace pellam::platform
