#pragma once

namespace pellam {

// A width and a height in screen points.
struct Size {
    constexpr bool operator==(const Size&) const = default;

    double width = 0;
    double height = 0;
};

} // namespace pellam
