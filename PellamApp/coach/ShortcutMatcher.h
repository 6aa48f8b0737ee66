#pragma once

#include <cstdint>
#include <optional>

#include "KeyCombo.h"
#include "platform/KeyboardLayout.h"

namespace pellam {

// Turns a key press into the combo a menu would show for it, so typed shortcuts compare equal to the ones
// read from menus.
class ShortcutMatcher {
public:
    // keyCode and flags as the event tap reports a key down. No combo for plain or shifted typing, nor for
    // a key that has neither a name nor text under the layout.
    static std::optional<KeyCombo> combo(std::int64_t keyCode, std::uint64_t flags,
                                         platform::KeyboardLayout& layout);
    // Keys whose presses carry the Fn flag whether or not Fn is held (arrows, the navigation block, F1–F12).
    static bool carriesFunctionImplicitly(std::int64_t keyCode);
};

} // namespace pellam
