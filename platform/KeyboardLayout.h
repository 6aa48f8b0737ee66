#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pellam::platform {

// The current keyboard layout.
class KeyboardLayout {
public:
    virtual ~KeyboardLayout() = default;
    // The text the key produces with no modifiers held, or absent (a dead key, an unknown code). Under a
    // layout without Latin letters (Russian, Greek), the text of the first layout of the session that gives
    // the key a Latin one: the toolkits match shortcuts so, and their menus name them so.
    // keyCode is a macOS virtual key code.
    virtual std::optional<std::string> text(std::int64_t keyCode) = 0;
};

} // namespace pellam::platform
