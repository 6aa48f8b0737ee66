#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SettingsStore.h"

namespace pellam {

// The key whose hold brings up the sheet: only keys whose presses reach programs here. Fn ("globe") is
// handled by the keyboard itself on Linux and never arrives, so it is no choice.
class TriggerModifier {
public:
    enum Case { command, option, control };

    constexpr TriggerModifier(Case value) : value(value) {}

    // In settings-picker order.
    static constexpr std::array<Case, 3> allCases{command, option, control};
    // The stored choice under "triggerModifier"; absent or unknown gives control (Super alone opens
    // the launcher of most Linux desktops, so it makes a poor default trigger). A stored "globe" is
    // unknown here too.
    static TriggerModifier current(const platform::SettingsStore& settings);
    static std::optional<TriggerModifier> fromRawValue(std::string_view raw);

    std::string_view rawValue() const;
    std::string_view identifier() const { return rawValue(); }
    // Localised display name.
    std::string name() const;
    // The modifier-flag bit set while this key is down.
    std::uint64_t flag() const;
    // Bits that count as another modifier while this key is held (Shift is tested apart).
    std::vector<std::uint64_t> otherModifierFlags() const;

    constexpr bool operator==(const TriggerModifier&) const = default;

    Case value;
};

} // namespace pellam
