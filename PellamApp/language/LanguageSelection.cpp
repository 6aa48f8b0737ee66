#include "LanguageSelection.h"

#include "L10n.h"

#include <algorithm>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace pellam {
namespace {

LanguageSelection* sharedSelection = nullptr;

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// The first user-perceived character upper-cased by the rules of `locale`, the rest kept.
std::string capitalizedFirst(const std::string& name, const icu::Locale& locale) {
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(name);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(locale, status));
    int32_t end = 1;
    if (U_SUCCESS(status) && characters) {
        characters->setText(text);
        characters->first();
        end = characters->next();
    }
    if (end == icu::BreakIterator::DONE || end <= 0) {
        end = text.length();
    }
    icu::UnicodeString first(text, 0, end);
    first.toUpper(locale);
    return utf8(first + icu::UnicodeString(text, end));
}

void appendOnce(std::vector<std::string>& list, std::string value) {
    if (!value.empty() && std::find(list.begin(), list.end(), value) == list.end()) {
        list.push_back(std::move(value));
    }
}

} // namespace

LanguageSelection::LanguageSelection(Bundle bundle, platform::SettingsStore& defaults, QObject* parent)
    : QObject(parent), bundle_(std::move(bundle)), defaults_(&defaults),
      available_(shippedLanguages(bundle_)) {
    // A stored language that no longer ships falls back to automatic; the stored value stays.
    if (const auto stored = defaults_->string(defaultsKey)) {
        if (std::find(available_.begin(), available_.end(), *stored) != available_.end()) {
            choice_ = LanguageChoice::fixed(*stored);
        }
    }
}

LanguageSelection* LanguageSelection::shared() {
    return sharedSelection;
}

void LanguageSelection::setShared(LanguageSelection* selection) {
    sharedSelection = selection;
}

std::vector<LanguageOption> LanguageSelection::options() const {
    std::vector<LanguageOption> result;
    if (available_.size() < 2) {
        return result;
    }
    result.push_back({LanguageChoice::automatic(), automaticLabel(bundle_, effectiveLocale())});
    for (const auto& code : available_) {
        result.push_back({LanguageChoice::fixed(code), autonym(code)});
    }
    return result;
}

std::string LanguageSelection::effectiveLocale() const {
    if (const auto& code = choice_.identifier()) {
        std::string id = *code;
        std::replace(id.begin(), id.end(), '-', '_');
        return id;
    }
    return L10n::automaticLocale(bundle_);
}

void LanguageSelection::select(const LanguageChoice& choice) {
    if (choice == choice_) {
        return;
    }
    const auto& code = choice.identifier();
    if (code && std::find(available_.begin(), available_.end(), *code) == available_.end()) {
        return;
    }
    choice_ = choice;
    needsRelaunch_ = true;
    if (code) {
        defaults_->set(defaultsKey, *code);
        defaults_->set(preferredLanguagesKey, platform::SettingsStore::StringList{*code});
    } else {
        defaults_->remove(defaultsKey);
        defaults_->remove(preferredLanguagesKey);
    }
    emit choiceChanged();
}

std::vector<std::string> LanguageSelection::shippedLanguages(const Bundle& bundle) {
    auto codes = bundle.localizations();
    std::erase(codes, "Base");
    std::sort(codes.begin(), codes.end());
    return codes;
}

std::string LanguageSelection::autonym(const std::string& code) {
    const icu::Locale locale(code.c_str());
    icu::UnicodeString name;
    locale.getDisplayName(locale, name);
    if (name.isEmpty()) {
        // Without a language part ICU names nothing; the code stands in for it.
        if (*locale.getLanguage() != '\0') {
            locale.getDisplayLanguage(locale, name);
        } else {
            name = icu::UnicodeString::fromUTF8(code);
        }
    }
    if (name.isEmpty()) {
        return code;
    }
    return capitalizedFirst(utf8(name), locale);
}

std::string LanguageSelection::automaticLabel(const Bundle& bundle, const std::string& locale) {
    static constexpr const char* key = "Auto (match macOS)";
    if (const auto language = table(bundle, locale)) {
        if (auto text = language->localizedString(key)) {
            return *text;
        }
    }
    if (auto text = bundle.localizedString(key)) {
        return *text;
    }
    // The base folder keeps its texts in the language folders: take the one the user prefers, as a
    // lookup in the application's own bundle would.
    const auto preferred = bundle.preferredLocalizations();
    if (!preferred.empty()) {
        if (const auto language = table(bundle, preferred.front())) {
            if (auto text = language->localizedString(key)) {
                return *text;
            }
        }
    }
    return key;
}

std::vector<std::string> LanguageSelection::lprojCandidates(const std::string& locale) {
    std::vector<std::string> candidates;
    appendOnce(candidates, locale);
    std::string dashed = locale;
    std::replace(dashed.begin(), dashed.end(), '_', '-');
    appendOnce(candidates, dashed);

    const icu::Locale parsed(locale.c_str());
    const std::string language = parsed.getLanguage();
    const std::string script = parsed.getScript();
    if (!language.empty() && !script.empty()) {
        appendOnce(candidates, language + "-" + script);
    }
    appendOnce(candidates, language);
    return candidates;
}

std::optional<Bundle> LanguageSelection::table(const Bundle& bundle, const std::string& locale) {
    for (const auto& candidate : lprojCandidates(locale)) {
        if (const auto folder = bundle.pathForResource(candidate, "lproj")) {
            if (auto opened = Bundle::open(*folder)) {
                return opened;
            }
        }
    }
    return std::nullopt;
}

} // namespace pellam
