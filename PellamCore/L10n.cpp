#include "L10n.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace pellam::L10n {

namespace {

Bundle defaultBaseBundle() {
    const char* configured = std::getenv("PELLAM_RESOURCES");
    std::filesystem::path folder = configured && *configured ? configured : "resources";
    return Bundle(std::move(folder), Bundle::userLanguagesFromEnvironment());
}

BundleProvider defaultBundleProvider() {
    // One base bundle, so its table is read once like the application's main bundle.
    return [base = defaultBaseBundle()] { return base; };
}

std::optional<std::string> noSelection() {
    return std::nullopt;
}

struct State {
    BundleProvider bundleProvider = defaultBundleProvider();
    SelectedIdentifier selectedIdentifier = noSelection;
    std::optional<std::pair<std::string, Bundle>> cache;
    std::mutex cacheLock;
};

// Made on first use; C++ makes that one-time initialisation thread-safe.
State& state() {
    static State instance;
    return instance;
}

} // namespace

void setBundleProvider(BundleProvider provider) {
    state().bundleProvider = std::move(provider);
}

void setSelectedIdentifier(SelectedIdentifier identifier) {
    state().selectedIdentifier = std::move(identifier);
}

Bundle bundle() {
    State& s = state();
    const Bundle base = s.bundleProvider();
    auto code = s.selectedIdentifier();
    if (!code) {
        const auto preferred = base.preferredLocalizations();
        code = preferred.empty() ? "en" : preferred.front();
    }

    std::lock_guard lock(s.cacheLock);
    if (s.cache && s.cache->first == *code) {
        return s.cache->second;
    }
    if (const auto folder = base.pathForResource(*code, "lproj")) {
        if (auto language = Bundle::open(*folder)) {
            s.cache.emplace(*code, *language);
            return *language;
        }
    }
    return base;
}

std::string locale() {
    if (const auto code = state().selectedIdentifier()) {
        std::string id = *code;
        std::replace(id.begin(), id.end(), '-', '_');
        return id;
    }
    // Read afresh each time so a changed environment is followed, as the system's current locale is.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            if (auto tag = Bundle::languageTag(value)) {
                std::replace(tag->begin(), tag->end(), '-', '_');
                return *tag;
            }
            break;
        }
    }
    return "en_US_POSIX";
}

std::string string(const LocalizedText& text) {
    const auto translation = bundle().localizedString(text.key());
    return LocalizedText::format(translation ? *translation : text.key(), text.arguments());
}

void resetForTesting() {
    State& s = state();
    s.bundleProvider = defaultBundleProvider();
    s.selectedIdentifier = noSelection;
    std::lock_guard lock(s.cacheLock);
    s.cache.reset();
}

} // namespace pellam::L10n
