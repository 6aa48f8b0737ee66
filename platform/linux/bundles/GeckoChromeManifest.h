#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pellam::platform {

// Where the chrome://<package>/locale/ files of one Gecko archive lie inside it: an omni.ja's
// chrome.manifest and the manifests it includes, or a language pack's manifest.json. The caller reads
// the files; this only reads their text.
class GeckoChromeManifest {
public:
    // Reads a chrome.manifest found at `path` in the archive ("chrome/chrome.manifest"). Its locale lines
    // (locale <package> <locale> <folder> [flags]) register folders relative to its own folder, and its
    // manifest lines join manifests(); other lines are not needed here. As in Gecko, a line whose flags
    // rule out Linux (os=WINNT) or that has a flag Gecko does not know counts for nothing; flags about
    // the application and its version count as met. False, with nothing read, for a text larger than
    // largestManifest, a path already read, or more than mostManifests files.
    bool add(std::string_view text, std::string_view path);
    // Reads a language pack's manifest.json (languages.<locale>.chrome_resources), at the root of its .xpi.
    // False, with nothing read, for a text that is not such a manifest or is larger than largestManifest.
    bool addLanguagePack(std::string_view manifestJson);

    // The manifests that those read include, as paths in the archive, in the order they were named:
    // read each and add it.
    const std::vector<std::string>& manifests() const { return manifests_; }
    // The locales registered for any package, in the order they were first registered.
    std::vector<std::string> locales() const;

    // The path in the archive of a chrome://<package>/locale/<file> URL for `locale`: the folder registered
    // for exactly that locale, else for one of the same language ("de" for "de-AT", or the other way).
    // A later registration of a package's locale replaces an earlier one. Absent for another kind of URL,
    // one that leaves the folder, or a package with no such locale here: en-US, Gecko's last resort, lies
    // in the omni.ja while other locales come in language packs, so that fallback is the caller's.
    std::optional<std::string> localePath(std::string_view url, std::string_view locale) const;

    // Caps on what an archive's manifests may hold; what lies past them is left out.
    static constexpr std::size_t largestManifest = 1 << 20;
    static constexpr std::size_t mostManifests = 64;
    static constexpr std::size_t mostLocales = 4096; // registrations of a package's locale, in all files
    static constexpr std::size_t longestPath = 1024;

private:
    struct Locale {
        std::string package;
        std::string locale;
        std::string folder; // in the archive, ending in '/'
    };
    void registerLocale(std::string_view package, std::string_view locale, std::string_view folder,
                        std::string_view base);

    std::vector<Locale> locales_;
    std::vector<std::string> manifests_;
    std::set<std::string, std::less<>> read_;
};

} // namespace pellam::platform
