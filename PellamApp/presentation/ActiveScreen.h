#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "SheetPlacement.h"
#include "platform/Workspace.h"

namespace pellam {

// The screen the user works on: the one holding the largest part of the window in front, else the one
// under the pointer, else the primary one. Geometry here has its origin at the top left, as the window
// system's.
class ActiveScreen {
public:
    struct Screen {
        SheetPlacement::Rect geometry; // logical pixels
        double ratio = 1;              // device pixels per logical pixel
    };

    // An index into screens; absent only without screens. The window is in device pixels, as the window
    // system places it; a screen covers the device pixels from its top-left corner on, which it shares
    // with its logical geometry. The pointer is in logical pixels.
    static std::optional<std::size_t> choose(const std::vector<Screen>& screens, std::size_t primary,
                                             const std::optional<platform::WindowFrame>& window,
                                             const std::optional<SheetPlacement::Point>& pointer);
    // True when the logical point lies on the screen.
    static bool holds(const Screen& screen, SheetPlacement::Point point);
};

} // namespace pellam
