#pragma once

#include <functional>

#include "lume/LumeCard.h"
#include "shell/AutostartEntry.h"
#include "trigger/TriggerMode.h"
#include "trigger/TriggerModifier.h"

class QComboBox;

namespace pellam {

class LanguageSelection;
class LumeLabel;
class LumeSlider;
class LumeSwitch;

namespace platform {
class SettingsStore;
}

// The behaviour settings: trigger key, activation gesture, hold delay, where the sheet opens, the
// interface language and whether learned shortcuts retire. Each is written to the settings as it is
// chosen, the hold delay only once the slider is let go; the trigger key and gesture are also reported,
// for the hold detector to learn at once. Starting at login is no setting but the session's own entry,
// written or removed as the switch is flipped.
class SettingsBehaviorCard : public LumeCard {
    Q_OBJECT

public:
    struct Callbacks {
        std::function<void(TriggerModifier)> onTriggerChanged;
        std::function<void(TriggerMode)> onModeChanged;
    };

    SettingsBehaviorCard(platform::SettingsStore& settings, LanguageSelection* language, Callbacks callbacks,
                         QWidget* parent = nullptr);

    // Shows the stored settings again (a slider held by the pointer keeps its place).
    void refresh();

    QComboBox* triggerPicker() const { return trigger_; }
    QComboBox* modePicker() const { return mode_; }
    QComboBox* positionPicker() const { return position_; }
    LumeSlider* delaySlider() const { return slider_; }
    LumeLabel* delayLabel() const { return delay_; }
    LumeSwitch* graduationSwitch() const { return graduation_; }
    LumeSwitch* loginSwitch() const { return login_; }

signals:
    // The trigger key or gesture changed: texts that name them elsewhere are out of date.
    void triggerChanged();

private:
    TriggerModifier modifier() const;
    TriggerMode mode() const;
    // A picker's item was chosen: stores it under `key` when it differs from what is stored.
    bool choose(QComboBox& picker, const char* key, int index);
    void showDelay(double seconds);
    void refreshCaptions();

    platform::SettingsStore* settings_;
    Callbacks callbacks_;
    QComboBox* trigger_;
    QComboBox* mode_;
    QComboBox* position_;
    LumeLabel* modeCaption_;
    LumeLabel* delay_;
    LumeSlider* slider_;
    LumeLabel* delayCaption_;
    LumeLabel* positionCaption_;
    LumeSwitch* graduation_;
    AutostartEntry autostart_;
    LumeSwitch* login_;
};

} // namespace pellam
