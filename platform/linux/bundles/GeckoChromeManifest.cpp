#include "GeckoChromeManifest.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace pellam::platform {

namespace {

// The words of one manifest line, split at spaces and tabs as Gecko splits them.
class ManifestWords {
public:
    explicit ManifestWords(std::string_view line) : line_(line) {}

    std::string_view next() {
        const auto start = line_.find_first_not_of(" \t", at_);
        if (start == std::string_view::npos) {
            at_ = line_.size();
            return {};
        }
        at_ = std::min(line_.find_first_of(" \t", start), line_.size());
        return line_.substr(start, at_ - start);
    }

private:
    std::string_view line_;
    std::size_t at_ = 0;
};

struct ManifestText {
    static std::string lowered(std::string_view text) {
        std::string lower(text);
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
        return lower;
    }

    // A locale code compared as Gecko's codes are written ("en-US"), whatever the case or separator, and
    // without the charset or modifier of a POSIX locale ("de_DE.UTF-8@euro").
    static std::string localeKey(std::string_view locale) {
        auto key = lowered(locale.substr(0, locale.find_first_of(".@")));
        std::replace(key.begin(), key.end(), '_', '-');
        return key;
    }
    static std::string_view language(std::string_view key) { return key.substr(0, key.find('-')); }

    // `relative` taken from the archive folder `base` ("chrome/"); absent for a URL of another scheme
    // (jar:, resource:), a path from the root, or one that climbs out of the archive.
    static std::optional<std::string> resolve(std::string_view base, std::string_view relative) {
        if (relative.empty() || relative.front() == '/' ||
            relative.size() > GeckoChromeManifest::longestPath ||
            relative.find_first_of(":\\") != std::string_view::npos ||
            std::any_of(relative.begin(), relative.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
            return std::nullopt;
        }
        std::vector<std::string_view> segments;
        const auto addSegments = [&segments](std::string_view path) {
            while (!path.empty()) {
                const auto slash = std::min(path.find('/'), path.size());
                const auto segment = path.substr(0, slash);
                path.remove_prefix(std::min(slash + 1, path.size()));
                if (segment == "..") {
                    if (segments.empty()) {
                        return false;
                    }
                    segments.pop_back();
                } else if (!segment.empty() && segment != ".") {
                    segments.push_back(segment);
                }
            }
            return true;
        };
        if (!addSegments(base) || !addSegments(relative)) {
            return std::nullopt;
        }
        std::string path;
        for (const auto segment : segments) {
            path.append(path.empty() ? "" : "/").append(segment);
        }
        return path;
    }

    static std::string_view folderOf(std::string_view path) {
        const auto slash = path.rfind('/');
        return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
    }

    // Whether a line with these flags registers anything in Gecko's main process on Linux. os flags are
    // met by Linux and by Gecko's "LikeUnix"; flags about the application, its version or its ABI count
    // as met; a flag Gecko does not know makes Gecko skip the line.
    static bool flagsAllowLinux(ManifestWords& words) {
        enum class Met { unspecified, yes, no };
        Met os = Met::unspecified;
        Met process = Met::unspecified;
        const auto compare = [](std::string_view flag, std::string_view name, auto matches, Met& met) {
            if (!flag.starts_with(name)) {
                return false;
            }
            auto rest = flag.substr(name.size());
            const bool equal = rest.starts_with('=');
            if (!equal && !rest.starts_with("!=")) {
                return false;
            }
            rest.remove_prefix(equal ? 1 : 2);
            if (met != Met::yes) {
                met = matches(rest) == equal ? Met::yes : Met::no;
            }
            return true;
        };
        const auto isLinux = [](std::string_view value) { return value == "linux" || value == "likeunix"; };
        const auto isMain = [](std::string_view value) { return value == "main"; };
        for (auto word = words.next(); !word.empty(); word = words.next()) {
            const auto flag = lowered(word);
            if (compare(flag, "os", isLinux, os) || compare(flag, "process", isMain, process)) {
                continue;
            }
            const bool ignored =
                std::any_of(std::begin(ignoredFlags), std::end(ignoredFlags), [&flag](std::string_view name) {
                    return flag.starts_with(name) && flag.size() > name.size() &&
                           std::string_view("=!<>").find(flag[name.size()]) != std::string_view::npos;
                });
            if (!ignored) {
                return false;
            }
        }
        return os != Met::no && process != Met::no;
    }

    static constexpr std::string_view ignoredFlags[] = {"application", "appversion", "platformversion",
                                                        "osversion",   "abi",        "xpcnativewrappers"};
};

} // namespace

bool GeckoChromeManifest::add(std::string_view text, std::string_view path) {
    const auto own = ManifestText::resolve("", path);
    if (text.size() > largestManifest || !own || read_.contains(*own) || read_.size() >= mostManifests) {
        return false;
    }
    read_.insert(*own);
    const auto base = ManifestText::folderOf(*own);
    while (!text.empty()) {
        const auto end = std::min(text.find_first_of("\r\n"), text.size());
        const auto line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.starts_with('#')) {
            continue;
        }
        ManifestWords words(line);
        const auto directive = words.next();
        if (directive == "locale") {
            const auto package = words.next();
            const auto locale = words.next();
            const auto folder = words.next();
            if (!folder.empty() && ManifestText::flagsAllowLinux(words)) {
                registerLocale(package, locale, folder, base);
            }
        } else if (directive == "manifest") {
            const auto included = words.next();
            const auto resolved = included.empty() ? std::nullopt : ManifestText::resolve(base, included);
            if (resolved && ManifestText::flagsAllowLinux(words) && !read_.contains(*resolved) &&
                std::find(manifests_.begin(), manifests_.end(), *resolved) == manifests_.end() &&
                manifests_.size() < mostManifests) {
                manifests_.push_back(*resolved);
            }
        }
    }
    return true;
}

bool GeckoChromeManifest::addLanguagePack(std::string_view manifestJson) {
    if (manifestJson.size() > largestManifest) {
        return false;
    }
    // What lies deeper than languages.<locale>.chrome_resources.<package>.<platform> is never read.
    const auto shallow = [](int depth, nlohmann::json::parse_event_t, const nlohmann::json&) {
        return depth <= 6;
    };
    const auto manifest = nlohmann::json::parse(manifestJson, shallow, false, true);
    if (manifest.is_discarded() || !manifest.is_object()) {
        return false;
    }
    const auto languages = manifest.find("languages");
    if (languages == manifest.end() || !languages->is_object()) {
        return false;
    }
    for (const auto& [locale, entry] : languages->items()) {
        const auto resources = entry.is_object() ? entry.find("chrome_resources") : entry.end();
        if (resources == entry.end() || !resources->is_object()) {
            continue;
        }
        for (const auto& [package, folder] : resources->items()) {
            // A folder per platform, by the names Gecko's AppConstants.platform gives.
            const auto linux = folder.is_object() ? folder.find("linux") : folder.end();
            const auto& chosen = folder.is_object() && linux != folder.end() ? *linux : folder;
            if (chosen.is_string()) {
                registerLocale(package, locale, chosen.get_ref<const std::string&>(), "");
            }
        }
    }
    return true;
}

void GeckoChromeManifest::registerLocale(std::string_view package, std::string_view locale,
                                         std::string_view folder, std::string_view base) {
    const auto blank = [](std::string_view word) {
        return word.empty() || word.size() > longestPath ||
               word.find_first_of(" \t\r\n/") != std::string_view::npos;
    };
    auto resolved = ManifestText::resolve(base, folder);
    if (blank(package) || blank(locale) || !resolved) {
        return;
    }
    resolved->push_back('/');
    const auto packageKey = ManifestText::lowered(package);
    const auto localeKey = ManifestText::localeKey(locale);
    const auto same = std::find_if(locales_.begin(), locales_.end(), [&](const Locale& known) {
        return known.package == packageKey && ManifestText::localeKey(known.locale) == localeKey;
    });
    if (same != locales_.end()) {
        same->folder = std::move(*resolved);
    } else if (locales_.size() < mostLocales) {
        locales_.push_back({packageKey, std::string(locale), std::move(*resolved)});
    }
}

std::vector<std::string> GeckoChromeManifest::locales() const {
    std::vector<std::string> codes;
    for (const auto& registered : locales_) {
        if (std::find(codes.begin(), codes.end(), registered.locale) == codes.end()) {
            codes.push_back(registered.locale);
        }
    }
    return codes;
}

std::optional<std::string> GeckoChromeManifest::localePath(std::string_view url,
                                                           std::string_view locale) const {
    constexpr std::string_view scheme = "chrome://";
    if (url.size() > longestPath ||
        !ManifestText::lowered(url.substr(0, scheme.size())).starts_with(scheme)) {
        return std::nullopt;
    }
    url.remove_prefix(scheme.size());
    const auto slash = url.find('/');
    const auto package = ManifestText::lowered(url.substr(0, slash));
    const auto provider = slash == std::string_view::npos ? std::string_view() : url.substr(slash + 1);
    if (package.empty() || !(provider == "locale" || provider.starts_with("locale/"))) {
        return std::nullopt;
    }
    auto file = provider.substr(std::min(provider.size(), std::string_view("locale/").size()));
    file = file.substr(0, file.find_first_of("?#"));
    // Gecko refuses what could climb out of the package's folder, escaped ones included.
    if (file.find("..") != std::string_view::npos || file.find_first_of(":\\") != std::string_view::npos ||
        ManifestText::lowered(file).find("%2e") != std::string::npos ||
        file.find("%25") != std::string_view::npos || file.starts_with('/')) {
        return std::nullopt;
    }
    const auto wanted = ManifestText::localeKey(locale);
    const Locale* chosen = nullptr;
    for (const auto& registered : locales_) {
        if (registered.package != package) {
            continue;
        }
        const auto key = ManifestText::localeKey(registered.locale);
        if (key == wanted) {
            chosen = &registered;
            break;
        }
        if (!chosen && key.size() >= 2 && ManifestText::language(key) == ManifestText::language(wanted)) {
            chosen = &registered;
        }
    }
    if (!chosen) {
        return std::nullopt;
    }
    // chrome://branding/locale/ stands for the package's own DTD, as in Gecko.
    return chosen->folder + (file.empty() ? package + ".dtd" : std::string(file));
}

} // namespace pellam::platform
