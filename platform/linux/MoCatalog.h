#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pellam::platform {

// One program's translations into one language, from the gettext catalog it installs
// (<locale folder>/<language>/LC_MESSAGES/<domain>.mo). Read whole into memory, so that looking up a text
// needs neither the C library's global locale nor its environment: the language is the one asked for.
class MoCatalog {
public:
    // The catalog of the first language that has one, trying each language's own code ("de_AT") before
    // its language alone ("de"); a charset or modifier (".UTF-8", "@euro") is ignored. Absent when none
    // is there or readable.
    static std::optional<MoCatalog> open(const std::vector<std::filesystem::path>& localeFolders,
                                         const std::string& domain,
                                         const std::vector<std::string>& languages);
    // A catalog file; absent when it is not one (or larger than a catalog could sensibly be).
    static std::optional<MoCatalog> read(const std::filesystem::path& file);

    // The translation of `text` in `context` (empty: none), as pgettext would give it; absent when the
    // catalog has none.
    std::optional<std::string> translate(std::string_view context, std::string_view text) const;

private:
    std::unordered_map<std::string, std::string> translations_;
};

} // namespace pellam::platform
