#include "IndexCache.h"

#include <system_error>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "AtomicFile.h"

namespace pellam {

IndexCache::IndexCache(std::filesystem::path directory) : directory_(std::move(directory)) {
    std::error_code ignored;
    if (!directory_.empty())
        std::filesystem::create_directories(directory_, ignored);
}

std::string IndexCache::fileName(std::string_view bundleID) {
    std::string name;
    name.reserve(bundleID.size() + 5);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(bundleID.data());
    const auto length = static_cast<std::int32_t>(bundleID.size());
    for (std::int32_t i = 0; i < length;) {
        const std::int32_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        const bool keep = c >= 0 && (c == '-' || c == '.' ||
                                     (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)));
        if (keep) {
            name.append(
                bundleID.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
        } else {
            name.push_back('_'); // also each malformed byte sequence
        }
    }
    return name + ".json";
}

std::filesystem::path IndexCache::file(std::string_view bundleID) const {
    return directory_.empty() ? std::filesystem::path() : directory_ / fileName(bundleID);
}

std::optional<AppIndex> IndexCache::anyIndex(const std::string& bundleID) {
    if (auto it = memory_.find(bundleID); it != memory_.end()) {
        return it->second;
    }
    const auto path = file(bundleID);
    auto bytes = path.empty() ? std::nullopt : AtomicFile::read(path, maxFileBytes);
    if (!bytes) {
        return std::nullopt;
    }
    auto index = AppIndex::decode(*bytes);
    if (!index) {
        return std::nullopt;
    }
    memory_.insert_or_assign(bundleID, *index);
    return index;
}

void IndexCache::store(const AppIndex& index) {
    memory_.insert_or_assign(index.bundleID, index);
    const auto path = file(index.bundleID);
    if (path.empty())
        return;
    const std::string bytes = index.encode();
    if (bytes.size() <= maxFileBytes)
        AtomicFile::write(path, bytes); // a failed write keeps the memory entry
}

void IndexCache::clear() {
    memory_.clear();
    if (directory_.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
    std::filesystem::create_directories(directory_, ignored);
}

} // namespace pellam
