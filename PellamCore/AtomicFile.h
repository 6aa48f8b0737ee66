#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pellam {

// Whole-file reads and crash-safe whole-file writes.
class AtomicFile {
public:
    // Writes to a temporary file beside the target, flushes it to disk, renames it over the target
    // and syncs the folder, so a reader sees the old file or the new one, never a part. On failure the
    // target is untouched and the reason is returned.
    static std::optional<std::string> write(const std::filesystem::path& file, std::string_view bytes);
    // The whole file, or absent when it cannot be read or is larger than maxBytes.
    static std::optional<std::string> read(const std::filesystem::path& file,
                                           std::size_t maxBytes = 64u << 20);
};

} // namespace pellam
