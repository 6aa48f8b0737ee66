#include "AtspiKeyBinding.h"

#include <array>
#include <utility>

#include <xkbcommon/xkbcommon.h>

namespace pellam::platform {

namespace {

// Accessibility modifier mask: shift 1, option 2, control 4, and 8 when the command key is absent.
constexpr std::int64_t shiftBit = 1;
constexpr std::int64_t optionBit = 2;
constexpr std::int64_t controlBit = 4;
constexpr std::int64_t noCommandBit = 8;

// Keys that have no printable character, by their key names, with the virtual key code of the same key.
constexpr std::array<std::pair<std::string_view, std::int64_t>, 32> namedKeys{{
    {"Return", 36},   {"Tab", 48},   {"ISO_Left_Tab", 48}, {"space", 49}, {"BackSpace", 51}, {"Escape", 53},
    {"KP_Enter", 76}, {"F1", 122},   {"F2", 120},          {"F3", 99},    {"F4", 118},       {"F5", 96},
    {"F6", 97},       {"F7", 98},    {"F8", 100},          {"F9", 101},   {"F10", 109},      {"F11", 103},
    {"F12", 111},     {"Help", 114}, {"Insert", 114},      {"Home", 115}, {"Page_Up", 116},  {"Prior", 116},
    {"Delete", 117},  {"End", 119},  {"Page_Down", 121},   {"Next", 121}, {"Left", 123},     {"Right", 124},
    {"Down", 125},    {"Up", 126},
}};

std::optional<std::int64_t> modifierBit(std::string_view name) {
    if (name == "Primary" || name == "Control" || name == "Ctrl" || name == "Ctl")
        return controlBit;
    if (name == "Alt" || name == "Mod1")
        return optionBit;
    if (name == "Shift" || name == "Shft")
        return shiftBit;
    if (name == "Super" || name == "Meta" || name == "Mod4")
        return 0; // command: the absence of the no-command bit
    return std::nullopt;
}

} // namespace

std::optional<AtspiKeyBinding> AtspiKeyBinding::parse(std::string_view binding) {
    const auto first = binding.find(';');
    if (first == std::string_view::npos)
        return std::nullopt;
    const auto second = binding.find(';', first + 1);
    if (second == std::string_view::npos)
        return std::nullopt;
    return parseAccelerator(binding.substr(second + 1));
}

std::optional<AtspiKeyBinding> AtspiKeyBinding::parseAccelerator(std::string_view accelerator) {
    AtspiKeyBinding result;
    bool command = false;
    while (!accelerator.empty() && accelerator.front() == '<') {
        const auto close = accelerator.find('>');
        if (close == std::string_view::npos)
            return std::nullopt;
        const auto bit = modifierBit(accelerator.substr(1, close - 1));
        if (!bit)
            return std::nullopt; // a modifier we cannot show would misstate the shortcut
        if (*bit == 0)
            command = true;
        result.modifiers |= *bit;
        accelerator.remove_prefix(close + 1);
    }
    if (accelerator.empty())
        return std::nullopt;
    if (!command)
        result.modifiers |= noCommandBit;

    for (const auto& [name, code] : namedKeys) {
        if (accelerator == name) {
            result.virtualKey = code;
            return result;
        }
    }
    const std::string name(accelerator);
    const xkb_keysym_t sym = xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_NO_FLAGS);
    if (sym == XKB_KEY_NoSymbol)
        return std::nullopt;
    std::array<char, 16> text{};
    const int written = xkb_keysym_to_utf8(sym, text.data(), text.size());
    // written counts the terminating NUL; control characters are no printable key.
    if (written <= 1 || static_cast<unsigned char>(text[0]) < 0x20 || text[0] == 0x7F)
        return std::nullopt;
    result.character = std::string(text.data());
    return result;
}

} // namespace pellam::platform
