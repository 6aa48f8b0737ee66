#include "SwayBindsym.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <utility>

#include <xkbcommon/xkbcommon.h>

namespace pellam::platform {
namespace {

// Sway's modifier mask, bit for bit as the compositor keeps it.
constexpr std::uint32_t swayShift = 1;
constexpr std::uint32_t swayLock = 2;
constexpr std::uint32_t swayControl = 4;
constexpr std::uint32_t swayAlt = 8;
constexpr std::uint32_t swayMod2 = 16;
constexpr std::uint32_t swayMod3 = 32;
constexpr std::uint32_t swayLogo = 64;
constexpr std::uint32_t swayMod5 = 128;

// The options that make a binding of its own.
constexpr std::uint32_t swayRelease = 1;
constexpr std::uint32_t swayLocked = 2;
constexpr std::uint32_t swayInhibited = 4;
constexpr std::uint32_t swayToCode = 8;

bool sameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// Modifier names as sway reads them, in any case; "Super" since sway 1.8.
std::uint32_t swayModifierMask(std::string_view name) {
    constexpr std::array<std::pair<std::string_view, std::uint32_t>, 11> names{{
        {"Shift", swayShift},
        {"Lock", swayLock},
        {"Control", swayControl},
        {"Ctrl", swayControl},
        {"Mod1", swayAlt},
        {"Alt", swayAlt},
        {"Mod2", swayMod2},
        {"Mod3", swayMod3},
        {"Mod4", swayLogo},
        {"Super", swayLogo},
        {"Mod5", swayMod5},
    }};
    for (const auto& [known, mask] : names) {
        if (sameLetters(name, known)) {
            return mask;
        }
    }
    return 0;
}

// Sway takes a first key named "button1" … "button9" or "BTN_…" for a mouse button.
bool namesSwayButton(std::string_view name) {
    constexpr std::string_view button = "button";
    return (name.size() >= button.size() && sameLetters(name.substr(0, button.size()), button)) ||
           name.starts_with("BTN_");
}

// The parts of a combination between its '+', empty ones skipped as sway skips them.
std::vector<std::string_view> comboParts(std::string_view combo) {
    std::vector<std::string_view> out;
    while (!combo.empty()) {
        const auto plus = std::min(combo.find('+'), combo.size());
        if (plus > 0) {
            out.push_back(combo.substr(0, plus));
        }
        combo.remove_prefix(std::min(plus + 1, combo.size()));
    }
    return out;
}

// The key as a GTK accelerator, for the modifiers that have a name a sheet can show.
std::optional<AtspiKeyBinding> shownKey(const SwayBindsym::Identity& identity) {
    constexpr std::uint32_t shown = swayShift | swayControl | swayAlt | swayLogo;
    if (identity.pointer || identity.keysyms.size() != 1 || (identity.modifiers & ~shown) != 0) {
        return std::nullopt;
    }
    std::array<char, 64> name{};
    if (xkb_keysym_get_name(identity.keysyms.front(), name.data(), name.size()) <= 0) {
        return std::nullopt;
    }
    std::string accelerator;
    if (identity.modifiers & swayLogo) {
        accelerator += "<Super>";
    }
    if (identity.modifiers & swayControl) {
        accelerator += "<Control>";
    }
    if (identity.modifiers & swayAlt) {
        accelerator += "<Alt>";
    }
    if (identity.modifiers & swayShift) {
        accelerator += "<Shift>";
    }
    accelerator += name.data();
    return AtspiKeyBinding::parseAccelerator(accelerator);
}

} // namespace

SwayBindsym::Parsed SwayBindsym::parse(const std::vector<std::string>& arguments, bool unbind) {
    SwayBindsym binding;
    Identity& identity = binding.identity;
    std::size_t at = 0;
    for (; at < arguments.size(); ++at) {
        const std::string_view option = arguments[at];
        constexpr std::string_view device = "--input-device=";
        if (option == "--release") {
            identity.options |= swayRelease;
        } else if (option == "--locked") {
            identity.options |= swayLocked;
        } else if (option == "--inhibited") {
            identity.options |= swayInhibited;
        } else if (option == "--to-code") {
            identity.options |= swayToCode;
        } else if (option == "--whole-window" || option == "--border" || option == "--exclude-titlebar") {
            identity.pointer = true;
        } else if (option.starts_with(device)) {
            identity.device = option.substr(device.size());
        } else if (option != "--no-warn" && option != "--no-repeat") {
            break;
        }
    }
    const std::size_t needed = unbind ? 1 : 2;
    if (arguments.size() - at < needed) {
        return {std::nullopt, unbind ? "unbindsym names no key" : "bindsym names no key and command"};
    }
    binding.combo = arguments[at];
    for (const auto part : comboParts(binding.combo)) {
        if (part.starts_with("Group")) {
            const auto number = part.substr(5);
            if (identity.group != 0 || number.size() != 1 || number[0] < '1' || number[0] > '4') {
                return {std::nullopt, "bad layout group in " + binding.combo};
            }
            identity.group = number[0] - '0';
            continue;
        }
        if (part == "Mode_switch") {
            // i3's name for the second group; sway takes it for a key as well.
            if (identity.group != 0) {
                return {std::nullopt, "bad layout group in " + binding.combo};
            }
            identity.group = 2;
        }
        if (const auto mask = swayModifierMask(part)) {
            identity.modifiers |= mask;
            continue;
        }
        if (identity.pointer || (identity.keysyms.empty() && namesSwayButton(part))) {
            identity.pointer = true;
            continue;
        }
        const std::string name(part);
        const xkb_keysym_t keysym = xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_CASE_INSENSITIVE);
        if (keysym == XKB_KEY_NoSymbol) {
            return {std::nullopt, "unknown key " + name};
        }
        identity.keysyms.push_back(keysym);
    }
    std::sort(identity.keysyms.begin(), identity.keysyms.end());
    if (!unbind) {
        for (std::size_t i = at + 1; i < arguments.size(); ++i) {
            binding.command += i > at + 1 ? " " : "";
            binding.command += arguments[i];
        }
    }
    binding.key = shownKey(identity);
    return {std::move(binding), {}};
}

} // namespace pellam::platform
