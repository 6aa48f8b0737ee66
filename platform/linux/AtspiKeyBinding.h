#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pellam::platform {

// A menu item's shortcut in the form the menu attributes carry it: a printable character or a virtual
// key code of a named key, and the modifiers as the accessibility modifier mask.
struct AtspiKeyBinding {
    std::optional<std::string> character;
    std::optional<std::int64_t> virtualKey;
    std::int64_t modifiers = 0;

    // Parses an Action key binding ("mnemonic;mnemonic path;accelerator"); only the accelerator counts.
    static std::optional<AtspiKeyBinding> parse(std::string_view binding);
    // Parses one accelerator such as "<Primary><Shift>F5".
    static std::optional<AtspiKeyBinding> parseAccelerator(std::string_view accelerator);

    bool operator==(const AtspiKeyBinding&) const = default;
};

} // namespace pellam::platform
