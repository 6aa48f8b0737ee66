#pragma once

#include "XkbKeymap.h"
#include "platform/KeyboardLayout.h"

#include <utility>

namespace pellam::platform {

// The key texts of a keymap compiled from the session's layout names, for sessions whose display server
// shares no keymap (Wayland). The first layout of the list is the one read: switching between layouts is
// the desktop's own business there and is not announced to other programs.
class XkbKeymapLayout : public KeyboardLayout {
public:
    explicit XkbKeymapLayout(XkbKeymap keymap) : keymap_(std::move(keymap)) {}

    // The text of the key's first shift level, from the first layout that gives it a Latin one when the
    // first layout of the list does not ("ru,us"); absent for dead keys, keys without text and key codes a
    // PC keyboard lacks.
    std::optional<std::string> text(std::int64_t keyCode) override;

private:
    XkbKeymap keymap_;
};

} // namespace pellam::platform
