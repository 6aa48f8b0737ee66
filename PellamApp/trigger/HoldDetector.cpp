#include "HoldDetector.h"

#include <climits>
#include <cmath>

#include "platform/InputEvent.h"

namespace pellam {

HoldDetector::HoldDetector(const platform::SettingsStore& settings, Clock clock, QObject* parent)
    : QObject(parent), trigger(TriggerModifier::current(settings)), mode(TriggerMode::current(settings)),
      settings_(&settings), clock_(std::move(clock)) {
    timer_.setParent(this);
    timer_.setSingleShot(true);
    // The show step runs one turn after the timer, so a release already waiting in the queue wins.
    connect(&timer_, &QTimer::timeout, this,
            [this] { QMetaObject::invokeMethod(this, &HoldDetector::fire, Qt::QueuedConnection); });
}

void HoldDetector::handle(const EventTap::Signal& signal) {
    if (const auto* changed = std::get_if<EventTap::FlagsChanged>(&signal)) {
        flagsChanged(changed->flags);
        return;
    }
    // A key, a click, another button, a scroll or a tap: only matters while the trigger is held, where it
    // spoils the gesture (Ctrl with the wheel is zooming, not asking for the sheet).
    if (!triggerDown_) {
        return;
    }
    canceled_ = true;
    cancel();
}

void HoldDetector::reset() {
    triggerDown_ = false;
    canceled_ = false;
    lastCleanRelease_.reset();
    stopTimer();
    hide();
}

void HoldDetector::flagsChanged(std::uint64_t flags) {
    const bool down = (flags & trigger.flag()) != 0;
    if ((flags & platform::ModifierFlag::shift) != 0) {
        if (down) {
            triggerDown_ = true;
            canceled_ = true;
            cancel();
        } else {
            release();
        }
        return;
    }
    if (!down) {
        release();
        return;
    }
    bool otherDown = false;
    for (const auto bit : trigger.otherModifierFlags()) {
        otherDown = otherDown || (flags & bit) != 0;
    }
    if (otherDown) {
        triggerDown_ = true;
        canceled_ = true;
        cancel();
        return;
    }
    // Still the same press: a repeated flags event, or a canceled press whose other modifier was let go.
    if (triggerDown_) {
        return;
    }
    triggerDown_ = true;
    canceled_ = false;
    if (mode == TriggerMode::hold) {
        arm();
        return;
    }
    if (lastCleanRelease_ && clock_() - *lastCleanRelease_ < doubleTapWindow) {
        lastCleanRelease_.reset();
        arm();
    }
}

void HoldDetector::cancel() {
    lastCleanRelease_.reset();
    stopTimer();
    hide();
}

void HoldDetector::release() {
    const bool clean = triggerDown_ && !canceled_ && !showing_;
    triggerDown_ = false;
    canceled_ = false;
    stopTimer();
    hide();
    if (mode == TriggerMode::doubleTap && clean) {
        lastCleanRelease_ = clock_();
    }
}

void HoldDetector::arm() {
    stopTimer();
    // QTimer counts whole milliseconds in an int; keep any stored value inside that.
    const double ms = std::round(holdDelay() * 1000);
    timer_.start(ms >= INT_MAX ? INT_MAX : ms > 0 ? static_cast<int>(ms) : 0);
}

void HoldDetector::stopTimer() {
    timer_.stop();
}

void HoldDetector::hide() {
    if (!showing_) {
        return;
    }
    showing_ = false;
    if (onHide) {
        onHide();
    }
}

void HoldDetector::fire() {
    // Reads the flags as they are now, whichever timer got here.
    if (!triggerDown_ || canceled_ || showing_) {
        return;
    }
    showing_ = true;
    if (onShow) {
        onShow();
    }
}

double HoldDetector::holdDelay() const {
    if (_delayOverride) {
        return *_delayOverride;
    }
    // Read at every arm, so a changed setting applies from the next press.
    const auto stored = settings_->number("holdDelay");
    return stored && *stored > 0 ? *stored : fallbackDelay;
}

} // namespace pellam
