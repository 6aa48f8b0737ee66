#pragma once

#include <cstdint>
#include <optional>

#include "platform/InputEvent.h"

namespace pellam::platform {

// The physical keys of a PC keyboard (X key codes of the evdev driver: the kernel's code plus 8) and the
// macOS virtual key code of the key in the same place.
class MacKeyCodeTable {
public:
    static std::optional<std::int64_t> macKeyCode(std::uint32_t xKeyCode);
    // The key code every key press is reported with: the Mac's where the key has one, else one past the
    // Mac range (KeyCode).
    static std::int64_t keyCode(std::uint32_t xKeyCode);
    // The X key code of a key code; absent for keys a PC keyboard lacks.
    static std::optional<std::uint32_t> xKeyCode(std::int64_t keyCode);
};

} // namespace pellam::platform
