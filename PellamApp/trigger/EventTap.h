#pragma once

#include <cstdint>
#include <functional>
#include <variant>

#include <QObject>

#include "Date.h"
#include "platform/Accessibility.h"
#include "platform/GlobalInput.h"

namespace pellam {

// The program's only source of global input: left-button presses and releases, key presses, modifier
// changes and any other pointer button, scroll or tap anywhere on the desktop, handed one at a time to one
// callback, one event-loop turn after they arrive. Listen-only.
class EventTap {
public:
    struct Point {
        bool operator==(const Point&) const = default;
        double x = 0; // global, top-left origin
        double y = 0;
    };
    struct FlagsChanged {
        bool operator==(const FlagsChanged&) const = default;
        std::uint64_t flags = 0;
    };
    struct KeyDown {
        bool operator==(const KeyDown&) const = default;
        std::int64_t keyCode = 0;
        std::uint64_t flags = 0;
    };
    struct MouseDown {
        bool operator==(const MouseDown&) const = default;
        Point at;
        Date when;
    };
    struct MouseUp {
        bool operator==(const MouseUp&) const = default;
        Point at;
        Date when;
    };
    // Another button, a scroll or a tap: no payload, only that it happened.
    struct OtherPointer {
        bool operator==(const OtherPointer&) const = default;
    };
    using Signal = std::variant<FlagsChanged, KeyDown, MouseDown, MouseUp, OtherPointer>;

    EventTap(platform::GlobalInput& input, platform::Accessibility& accessibility, Clock clock = Date::now);
    ~EventTap();
    EventTap(const EventTap&) = delete;
    EventTap& operator=(const EventTap&) = delete;

    // True when running afterwards (also when it already was); false without accessibility access or
    // when the input source cannot be opened.
    bool start();
    void stop();
    bool isRunning() const;

    std::function<void(const Signal&)> onSignal;

private:
    void handle(const platform::InputEvent& event);

    platform::GlobalInput* input_;
    platform::Accessibility* accessibility_;
    Clock clock_;
    bool running_ = false;
    // Receives the queued deliveries; destroying the tap drops those still pending.
    QObject delivery_;
};

} // namespace pellam
