#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/SettingsStore.h"

namespace pellam {

// Where the sheet opens.
class SheetPosition {
public:
    enum Case { center, nearPointer, followWindow };

    constexpr SheetPosition(Case value) : value(value) {}

    static constexpr std::array<Case, 3> allCases{center, nearPointer, followWindow};
    // The choice under "sheetPosition"; anything unknown gives center.
    static SheetPosition current(const platform::SettingsStore& settings);
    static std::optional<SheetPosition> fromRawValue(std::string_view raw);

    std::string_view rawValue() const;
    std::string_view identifier() const { return rawValue(); }
    std::string label() const;       // localised
    std::string explanation() const; // localised

    constexpr bool operator==(const SheetPosition&) const = default;

    Case value;
};

} // namespace pellam
