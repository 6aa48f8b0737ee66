#include "EventTap.h"

#include "Log.h"

#include <optional>
#include <string>

namespace pellam {

namespace {

// The number the system gives the "disabled by user input" notification; the source has only the one
// kind of disabling, and it resubscribes itself.
constexpr std::uint32_t disabledByUserInput = 0xFFFFFFFF;

} // namespace

EventTap::EventTap(platform::GlobalInput& input, platform::Accessibility& accessibility, Clock clock)
    : input_(&input), accessibility_(&accessibility), clock_(std::move(clock)) {}

EventTap::~EventTap() {
    // The source's handler points at this object: it must not outlive it.
    stop();
}

bool EventTap::start() {
    if (running_) {
        return true;
    }
    if (!accessibility_->isProcessTrusted()) {
        return false;
    }
    if (!input_->start([this](const platform::InputEvent& event) { handle(event); })) {
        Log::error(input_->hasAccess() ? "could not create the event tap despite being trusted"
                                       : "could not create the event tap: the input devices are withheld");
        return false;
    }
    running_ = true;
    Log::info("event tap running");
    return true;
}

void EventTap::stop() {
    if (!running_) {
        return;
    }
    input_->stop();
    running_ = false;
}

bool EventTap::isRunning() const {
    return running_;
}

void EventTap::handle(const platform::InputEvent& event) {
    using Kind = platform::InputEvent::Kind;
    std::optional<Signal> signal;
    switch (event.kind) {
    case Kind::mouseDown:
        signal = MouseDown{{event.x, event.y}, clock_()};
        break;
    case Kind::mouseUp:
        signal = MouseUp{{event.x, event.y}, clock_()};
        break;
    case Kind::keyDown:
        signal = KeyDown{event.keyCode, event.flags};
        break;
    case Kind::flagsChanged:
        signal = FlagsChanged{event.flags};
        break;
    case Kind::otherPointer:
        signal = OtherPointer{};
        break;
    case Kind::disabled:
        Log::error("event tap disabled (" + std::to_string(disabledByUserInput) + "); re-enabling");
        return;
    }
    if (!signal) {
        return;
    }
    // The consumers run one turn later, so the source's handler stays quick; the callback is the one
    // assigned now, even if it is replaced before the turn comes.
    auto callback = onSignal;
    if (!callback) {
        return;
    }
    QMetaObject::invokeMethod(
        &delivery_, [callback = std::move(callback), signal = *signal] { callback(signal); },
        Qt::QueuedConnection);
}

} // namespace pellam
