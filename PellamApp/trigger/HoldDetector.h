#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QTimer>

#include "Date.h"
#include "EventTap.h"
#include "TriggerMode.h"
#include "TriggerModifier.h"
#include "platform/SettingsStore.h"

namespace pellam {

// Turns the global input stream into "show the sheet now" and "hide it now": the trigger key held alone
// past the hold delay shows it (after a quick tap first, in doubleTap mode), letting go hides it, and any
// other modifier, key, click, scroll or tap while the trigger is held cancels the gesture. Main thread only.
class HoldDetector : public QObject {
    Q_OBJECT

public:
    static constexpr double doubleTapWindow = 0.4;
    static constexpr double fallbackDelay = 0.25;

    // Reads the trigger and mode from the settings now; "holdDelay" is read again at every arm.
    explicit HoldDetector(const platform::SettingsStore& settings, Clock clock = Date::now,
                          QObject* parent = nullptr);

    void handle(const EventTap::Signal& signal);
    // Forgets the current gesture and hides a showing sheet.
    void reset();

    std::optional<double> _delayOverride;
    TriggerModifier trigger;
    TriggerMode mode;
    std::function<void()> onShow;
    std::function<void()> onHide;

    bool triggerDown() const { return triggerDown_; }
    bool canceled() const { return canceled_; }
    bool showing() const { return showing_; }
    bool timerPending() const { return timer_.isActive(); }
    std::optional<Date> lastCleanRelease() const { return lastCleanRelease_; }

private:
    void flagsChanged(std::uint64_t flags);
    void cancel();
    void release();
    void arm();
    void stopTimer();
    void hide();
    void fire();
    double holdDelay() const;

    const platform::SettingsStore* settings_;
    Clock clock_;
    bool triggerDown_ = false;
    bool canceled_ = false;
    bool showing_ = false;
    // The hold-delay timer. Dies with the detector, so a destroyed detector never shows.
    QTimer timer_;
    std::optional<Date> lastCleanRelease_;
};

} // namespace pellam
