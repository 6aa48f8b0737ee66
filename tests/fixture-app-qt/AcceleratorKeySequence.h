#pragma once

#include <QKeySequence>

#include <optional>
#include <string_view>

namespace pellam::fixture {

// The Qt shortcut of a GTK accelerator ("<Primary><Shift>s", "<Alt>Left", "<Primary>KP_Enter"): the
// same key with the same modifiers, so the Qt fixture app binds what the GTK one binds from one menu file.
// Primary and Control become Ctrl, Super and Meta become Meta, and keypad keys carry the keypad modifier.
class AcceleratorKeySequence {
public:
    // Nothing when a modifier or the key has no Qt counterpart, or no key is given.
    static std::optional<QKeySequence> convert(std::string_view accelerator);
};

} // namespace pellam::fixture
