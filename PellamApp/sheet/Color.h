#pragma once

namespace pellam {

// An sRGB colour, every component from 0 to 1.
struct Color {
    constexpr bool operator==(const Color&) const = default;

    double red = 0;
    double green = 0;
    double blue = 0;
    double opacity = 1;
};

} // namespace pellam
