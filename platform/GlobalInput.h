#pragma once

#include <functional>

#include "InputEvent.h"

namespace pellam::platform {

// The system-wide stream of left-button presses and releases, key presses and modifier changes, and word
// of any other pointer button, scroll or tap.
// Listen-only: it never delays, alters or swallows an event.
class GlobalInput {
public:
    using Handler = std::function<void(const InputEvent&)>;

    virtual ~GlobalInput() = default;

    // Starts delivering events to the handler, in arrival order, on the thread that called start (which
    // must run an event loop). True when running afterwards, also when it already was.
    virtual bool start(Handler handler) = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    // False when the system has input devices but withholds them from this user, so start cannot see
    // the keyboard or mouse until access is granted.
    virtual bool hasAccess() const { return true; }
};

} // namespace pellam::platform
