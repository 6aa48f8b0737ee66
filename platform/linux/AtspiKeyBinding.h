#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pellam::platform {

// A menu item's shortcut in the form the menu attributes carry it: a printable character or a virtual
// key code of a named key, and the modifiers as the accessibility modifier mask.
struct AtspiKeyBinding {
    // How a toolkit writes an item's key binding: GTK's "mnemonic;mnemonic path;accelerator" with an
    // accelerator such as "<Primary><Shift>F5", or Qt's portable key text such as "Ctrl+Shift+F5".
    enum class Form { gtk, qt };

    // The form of the toolkit the accessibility bus names (its application's "ToolkitName").
    static Form formOf(std::string_view toolkitName) {
        return toolkitName == "Qt" || toolkitName == "qt" ? Form::qt : Form::gtk;
    }

    std::optional<std::string> character;
    std::optional<std::int64_t> virtualKey;
    std::int64_t modifiers = 0;

    // The shortcut of the item titled `title`; absent when the binding names none.
    static std::optional<AtspiKeyBinding> parse(std::string_view binding, Form form, std::string_view title);
    // Parses one GTK accelerator such as "<Primary><Shift>F5".
    static std::optional<AtspiKeyBinding> parseAccelerator(std::string_view accelerator);
    // Parses Qt's portable text of one key combination. Qt gives an item without a shortcut its
    // mnemonic instead ("Alt+a" for "S&ave as"), which is not a shortcut.
    static std::optional<AtspiKeyBinding> parseQt(std::string_view text, std::string_view title);

    bool operator==(const AtspiKeyBinding&) const = default;
};

} // namespace pellam::platform
