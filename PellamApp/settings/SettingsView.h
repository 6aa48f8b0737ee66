#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QWidget>

#include "trigger/TriggerMode.h"
#include "trigger/TriggerModifier.h"

namespace pellam {

class LanguageSelection;
class ScrapeService;
class SettingsAccessCard;
class SettingsBehaviorCard;
class SettingsFooter;
class SettingsPrivacyCard;
class SettingsWeekCard;
class UsageStore;

namespace platform {
class Accessibility;
class SettingsStore;
} // namespace platform

// The content of the settings window: cards (the missing-access warning, the week's numbers, the
// behaviour settings, what Pellam knows) and a footer. Where its screen is wide enough the behaviour
// settings stand beside the other cards, as desktop preference windows lay out for a landscape screen;
// on a narrower screen all cards make one column. It reads everything again whenever it
// is shown or its window comes to the front, and the week's numbers also when the application in front
// or its index changes.
class SettingsView : public QWidget {
    Q_OBJECT

public:
    static constexpr int columnWidth = 392;
    static constexpr int margin = 24;
    static constexpr int spacing = 20;

    struct Sources {
        const UsageStore& store;
        const ScrapeService& scraper;
        platform::Accessibility& accessibility;
        platform::SettingsStore& settings;
        LanguageSelection* language = nullptr; // no language picker without one
    };

    struct Callbacks {
        std::function<void()> onForget;
        std::function<void()> onGrant;
        std::function<void(TriggerModifier)> onTriggerChanged;
        std::function<void(TriggerMode)> onModeChanged;
    };

    // What the window remembers while its content is built anew for another language.
    struct Memory {
        bool forgotten = false;
    };

    SettingsView(Sources sources, Callbacks callbacks, std::shared_ptr<Memory> memory,
                 QWidget* parent = nullptr);

    // Reads the access state, the numbers and the settings again.
    void refresh();
    // Lays the cards out in as many columns (one or two) as `available` has room for across, window
    // frame included.
    void arrange(const QRect& available);
    int columns() const { return columns_; }
    // The width of the content in `columns` columns.
    static int widthFor(int columns);

    // A hold delay as the settings show it: rounded to hundredths, halves away from zero, in its shortest
    // decimal form, written as the interface language writes seconds (0.25 gives "0.25s", "0,25 s" in
    // German).
    static std::string holdDelayLabel(double seconds);

    SettingsAccessCard* accessCard() const { return access_; }
    SettingsWeekCard* weekCard() const { return week_; }
    SettingsBehaviorCard* behaviorCard() const { return behavior_; }
    SettingsPrivacyCard* privacyCard() const { return privacy_; }
    SettingsFooter* footer() const { return footer_; }

protected:
    bool event(QEvent* event) override;

private:
    platform::Accessibility* accessibility_;
    std::shared_ptr<Memory> memory_;
    SettingsAccessCard* access_;
    SettingsWeekCard* week_;
    SettingsBehaviorCard* behavior_;
    SettingsPrivacyCard* privacy_;
    SettingsFooter* footer_;
    QLayout* cards_ = nullptr;
    int columns_ = 0;
};

} // namespace pellam
