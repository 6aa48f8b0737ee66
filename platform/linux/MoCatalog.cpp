#include "MoCatalog.h"

#include "AtomicFile.h"

#include <cstdint>
#include <cstring>

namespace pellam::platform {

namespace {

constexpr std::uint32_t magic = 0x950412de;
constexpr std::uintmax_t largestCatalog = 32 << 20;

// The codes to try for a language as the environment names it: "de_AT.UTF-8@euro" gives de_AT, then de.
std::vector<std::string> codesOf(const std::string& language) {
    std::string code = language.substr(0, language.find_first_of(".@"));
    std::vector<std::string> codes;
    if (code.empty() || code == "C" || code == "POSIX") {
        return codes;
    }
    codes.push_back(code);
    if (const auto territory = code.find('_'); territory != std::string::npos) {
        codes.push_back(code.substr(0, territory));
    }
    return codes;
}

} // namespace

std::optional<MoCatalog> MoCatalog::open(const std::vector<std::filesystem::path>& localeFolders,
                                         const std::string& domain,
                                         const std::vector<std::string>& languages) {
    // A domain is a file name, never a path.
    if (domain.empty() || domain.find('/') != std::string::npos || domain.starts_with('.')) {
        return std::nullopt;
    }
    for (const auto& language : languages) {
        for (const auto& code : codesOf(language)) {
            if (code.find('/') != std::string::npos || code.starts_with('.')) {
                continue;
            }
            for (const auto& folder : localeFolders) {
                if (auto catalog = read(folder / code / "LC_MESSAGES" / (domain + ".mo"))) {
                    return catalog;
                }
            }
        }
    }
    return std::nullopt;
}

std::optional<MoCatalog> MoCatalog::read(const std::filesystem::path& file) {
    const auto read = AtomicFile::read(file, largestCatalog);
    if (!read || read->size() < 28) {
        return std::nullopt;
    }
    const std::string& bytes = *read;
    const auto word = [&bytes](std::uint64_t offset, bool swapped) -> std::optional<std::uint32_t> {
        if (offset > bytes.size() || bytes.size() - offset < 4) {
            return std::nullopt;
        }
        std::uint32_t value = 0;
        std::memcpy(&value, bytes.data() + offset, 4);
        return swapped ? __builtin_bswap32(value) : value;
    };
    const auto first = word(0, false);
    const bool swapped = first != magic;
    if (!first || (swapped && __builtin_bswap32(*first) != magic)) {
        return std::nullopt;
    }
    const auto count = word(8, swapped);
    const auto originals = word(12, swapped);
    const auto translated = word(16, swapped);
    if (!count || !originals || !translated) {
        return std::nullopt;
    }
    // A string is a (length, offset) pair in a table; its text must lie in the file.
    const auto string = [&](std::uint64_t table, std::uint32_t index) -> std::optional<std::string> {
        const auto length = word(table + 8ull * index, swapped);
        const auto offset = word(table + 8ull * index + 4, swapped);
        if (!length || !offset || *offset > bytes.size() || bytes.size() - *offset < *length) {
            return std::nullopt;
        }
        return bytes.substr(*offset, *length);
    };
    MoCatalog catalog;
    for (std::uint32_t i = 0; i < *count; ++i) {
        auto original = string(*originals, i);
        auto translation = string(*translated, i);
        if (!original || !translation) {
            return std::nullopt;
        }
        // Plural entries hold their forms one after another, separated by zeros: the singular is first.
        original->resize(std::strlen(original->c_str()));
        translation->resize(std::strlen(translation->c_str()));
        if (!original->empty() && !translation->empty()) {
            catalog.translations_.emplace(std::move(*original), std::move(*translation));
        }
    }
    return catalog;
}

std::optional<std::string> MoCatalog::translate(std::string_view context, std::string_view text) const {
    std::string key;
    if (!context.empty()) {
        key.append(context).push_back('\x04');
    }
    key.append(text);
    const auto found = translations_.find(key);
    return found == translations_.end() ? std::nullopt : std::optional(found->second);
}

} // namespace pellam::platform
