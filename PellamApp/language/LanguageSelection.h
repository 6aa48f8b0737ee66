#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QObject>

#include "Bundle.h"
#include "LanguageChoice.h"
#include "LanguageOption.h"
#include "platform/SettingsStore.h"

namespace pellam {

// The interface language chosen inside the program, stored under "QuillfernLanguage". Texts built in
// code follow at their next lookup; menus and dialogs drawn by the toolkit follow after a restart.
class LanguageSelection : public QObject {
    Q_OBJECT

public:
    static constexpr const char* defaultsKey = "QuillfernLanguage";
    static constexpr const char* preferredLanguagesKey = "AppleLanguages";

    LanguageSelection(Bundle bundle, platform::SettingsStore& defaults, QObject* parent = nullptr);

    // The instance the windows share; set once at start by the application (absent before).
    static LanguageSelection* shared();
    static void setShared(LanguageSelection* selection);

    const LanguageChoice& choice() const { return choice_; }
    bool needsRelaunchForFullEffect() const { return needsRelaunch_; }
    const std::vector<std::string>& available() const { return available_; }

    std::vector<LanguageOption> options() const;
    // An ICU locale id: the chosen code, else the locale of the user's languages that the texts follow.
    std::string effectiveLocale() const;
    void select(const LanguageChoice& choice);

    static std::vector<std::string> shippedLanguages(const Bundle& bundle);
    static std::string autonym(const std::string& code);
    static std::string automaticLabel(const Bundle& bundle, const std::string& locale);
    // "zh_Hans_CN" gives zh_Hans_CN, zh-Hans-CN, zh-Hans, zh.
    static std::vector<std::string> lprojCandidates(const std::string& locale);
    static std::optional<Bundle> table(const Bundle& bundle, const std::string& locale);

signals:
    void choiceChanged();

private:
    Bundle bundle_;
    platform::SettingsStore* defaults_;
    std::vector<std::string> available_;
    LanguageChoice choice_ = LanguageChoice::automatic();
    bool needsRelaunch_ = false;
};

} // namespace pellam
