#pragma once

#include <optional>
#include <string>

namespace pellam::test {

// A window's place on the X server, in device pixels.
struct WindowGeometry {
    long x = 0, y = 0, width = 0, height = 0;

    // Of the window with this X id (as xdotool prints it). Read with xwininfo: xdotool's geometry counts
    // some window managers' frames in twice.
    static std::optional<WindowGeometry> of(const std::string& window);
};

// The text without trailing newlines and spaces.
std::string trimmed(std::string text);

} // namespace pellam::test
