#pragma once

namespace pellam {

// Row metrics of the sheet. The layout reads the first three; the view reads the type and key-cap sizes.
struct SheetDensity {
    static const SheetDensity regular;
    static const SheetDensity compact;

    constexpr bool operator==(const SheetDensity&) const = default;

    double rowHeight = 0;
    double headingHeight = 0;
    double groupGap = 0;
    double titleSize = 0;
    double capHeight = 0;
    double capFontSize = 0;
    double capCorner = 0;
};

inline constexpr SheetDensity SheetDensity::regular{23, 25, 17, 12.5, 20, 11.5, 5};
inline constexpr SheetDensity SheetDensity::compact{19.5, 21, 12, 11.5, 17, 10.5, 4.5};

} // namespace pellam
