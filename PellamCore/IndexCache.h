#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "AppIndex.h"

namespace pellam {

// The index of every application read so far, in memory and as one JSON file per application.
// Knows nothing of age or version. Not thread-safe: used from the main thread only. Without a folder
// (no data folder is known) it keeps indexes in memory only.
class IndexCache {
public:
    // The largest index file written or read: the index of every menu of a large application takes a
    // fraction of it, and a larger file is none of ours (or not worth a freeze to load).
    static constexpr std::size_t maxFileBytes = 1u << 20;

    // Creates the folder (and its parents) if missing; a failure shows later as failed writes.
    explicit IndexCache(std::filesystem::path directory);

    std::optional<AppIndex> anyIndex(const std::string& bundleID);
    // An index whose file would pass maxFileBytes is kept in memory only, like one whose write failed.
    void store(const AppIndex& index);
    void clear();

    // The bundle identifier in file-name form: every scalar other than a letter, mark, digit, "-" or
    // "." becomes "_".
    static std::string fileName(std::string_view bundleID);
    // Empty without a folder.
    std::filesystem::path file(std::string_view bundleID) const;
    const std::filesystem::path& directory() const { return directory_; }

private:
    std::filesystem::path directory_;
    std::unordered_map<std::string, AppIndex> memory_;
};

} // namespace pellam
