#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "TriggerModifier.h"
#include "platform/SettingsStore.h"

namespace pellam {

// The gesture that brings up the sheet: hold the trigger, or tap it and then hold it.
class TriggerMode {
public:
    enum Case { hold, doubleTap };

    constexpr TriggerMode(Case value) : value(value) {}

    static constexpr std::array<Case, 2> allCases{hold, doubleTap};
    // "doubleTap" under "triggerMode" gives doubleTap; anything else hold.
    static TriggerMode current(const platform::SettingsStore& settings);
    static std::optional<TriggerMode> fromRawValue(std::string_view raw);

    std::string_view rawValue() const;
    std::string_view identifier() const { return rawValue(); }
    // The localised sentence that tells how to bring up the sheet with this trigger.
    std::string hint(TriggerModifier modifier) const;

    constexpr bool operator==(const TriggerMode&) const = default;

    Case value;
};

} // namespace pellam
