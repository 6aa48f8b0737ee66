#pragma once

#include <cstdint>

#include "Date.h"

namespace pellam::platform {

// Modifier bits of a flags value, as the program's trigger and shortcut logic reads them.
namespace ModifierFlag {
inline constexpr std::uint64_t shift = 0x20000;
inline constexpr std::uint64_t control = 0x40000;
inline constexpr std::uint64_t option = 0x80000;   // Alt
inline constexpr std::uint64_t command = 0x100000; // Super
inline constexpr std::uint64_t function = 0x800000;
} // namespace ModifierFlag

// Key codes past the macOS range (0 to 127), for keys a Mac keyboard lacks.
namespace KeyCode {
inline constexpr std::int64_t insert = 0x100;
// Print Screen, which desktops bind to their screenshot tools.
inline constexpr std::int64_t print = 0x101;
// Any other such key: this plus the platform's own code for the key.
inline constexpr std::int64_t unnamed = 0x200;
} // namespace KeyCode

// One global input event. Key codes are the macOS virtual key codes of the physical key (see KeyCode for
// keys without one); positions are global, top-left origin, in screen points.
struct InputEvent {
    enum class Kind {
        flagsChanged, // flags
        keyDown,      // keyCode, flags
        mouseDown,    // x, y, when (left button)
        mouseUp,      // x, y, when (left button)
        // Any other button press, a scroll (wheel or touchpad) or a touchpad tap. Ctrl with the wheel zooms
        // and Ctrl with the right button opens menus: while the trigger is held, these spoil the gesture as
        // a key does.
        otherPointer,
        disabled, // the source stopped delivering and is subscribing again
    };

    Kind kind = Kind::flagsChanged;
    std::uint64_t flags = 0;
    std::int64_t keyCode = 0;
    double x = 0;
    double y = 0;
    Date when; // when the event was seen, not the server's timestamp
};

} // namespace pellam::platform
