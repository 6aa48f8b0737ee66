#include "L10n.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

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

namespace {

std::string icuLocaleID(std::string code) {
    std::replace(code.begin(), code.end(), '-', '_');
    return code;
}

// The chosen language, when `base` ships it. A stored code that no longer ships (a hand edit, a
// language dropped by an update) counts as no choice, so texts follow the user's languages.
std::optional<std::string> shippedSelection(const Bundle& base) {
    State& s = state();
    auto code = s.selectedIdentifier();
    if (!code) {
        return code;
    }
    {
        // The cached language ships: no look at the disk on every lookup.
        std::lock_guard lock(s.cacheLock);
        if (s.cache && s.cache->first == *code) {
            return code;
        }
    }
    if (!base.pathForResource(*code, "lproj")) {
        code.reset();
    }
    return code;
}

// The plural category ICU gives `count` in `localeID`: "one", "few", "other", ...
std::string pluralCategory(std::int64_t count, const std::string& localeID) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::PluralRules> rules(
        icu::PluralRules::forLocale(icu::Locale(localeID.c_str()), status));
    if (U_FAILURE(status) || !rules) {
        return "other";
    }
    std::string category;
    rules->select(static_cast<double>(count)).toUTF8String(category);
    return category;
}

} // namespace

Bundle bundle() {
    State& s = state();
    const Bundle base = s.bundleProvider();
    auto code = shippedSelection(base);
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
    const Bundle base = state().bundleProvider();
    if (const auto code = shippedSelection(base)) {
        return icuLocaleID(*code);
    }
    return automaticLocale(base);
}

std::string automaticLocale(const Bundle& base) {
    // The same preferences that pick the texts' language, so numbers and the texts agree.
    const auto& languages = base.userLanguages();
    return languages.empty() ? "en_US_POSIX" : icuLocaleID(languages.front());
}

std::string string(const LocalizedText& text) {
    const Bundle table = bundle();
    std::optional<std::string> translation;
    if (const auto& count = text.count()) {
        translation = table.localizedString(text.key() + "|" + pluralCategory(*count, locale()));
        if (!translation) {
            translation = table.localizedString(text.key() + "|other");
        }
    }
    if (!translation) {
        translation = table.localizedString(text.key());
    }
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
