#pragma once

#include <optional>
#include <string_view>

#include "Color.h"

// The shared measures, colours and motion of every window, panel and control.
namespace pellam::Lume {

// A colour that follows the light or dark appearance.
struct AdaptiveColor {
    constexpr bool operator==(const AdaptiveColor&) const = default;
    Color light;
    Color dark;
    // The value for the current appearance (dark when the desktop prefers dark).
    Color resolved() const;
    Color resolved(bool dark) const { return dark ? this->dark : light; }
};

constexpr AdaptiveColor adaptive(Color light, Color dark) {
    return {light, dark};
}

namespace Radius {
inline constexpr double xs = 6, sm = 9, md = 13, lg = 18, xl = 24, xxl = 32, card = 15, control = 11;
}
namespace Space {
inline constexpr double x1 = 4, x2 = 8, x3 = 12, x4 = 16, x5 = 20, x6 = 24, x8 = 32, x10 = 40, x12 = 48;
}
namespace Shape {
// Corner radii of the rounded shapes; the pill is a capsule (radius = half its height).
inline constexpr double card = 15, control = 11, chip = 9, small = 6, panel = 18, hero = 24;
} // namespace Shape

namespace Motion {
struct Curve {
    enum class Kind { easeOut, easeIn, spring };
    Kind kind = Kind::easeOut;
    double duration = 0;        // seconds (springs: the response)
    double dampingFraction = 1; // springs only
};
// True while the desktop asks for reduced motion; read at every use.
bool reduced();
// Absent while motion is reduced.
std::optional<Curve> standard();
std::optional<Curve> fast();
std::optional<Curve> spring();
} // namespace Motion

// True while the desktop prefers a dark appearance.
bool prefersDark();

extern const AdaptiveColor accent, accentButton, accentButtonHover, accentText, accentIcon, onAccent, content,
    card, card2, elev, elev2, inkPrimary, inkSecondary, inkTertiary, inkQuaternary, success, danger, warning;
// Fixed colours: the primary label colour at 0.11 and 0.06, and the destructive fills.
extern const AdaptiveColor hairline, hoverWash;
extern const Color destructiveFill, destructiveFillHover;

inline constexpr std::string_view slug = "pellam";

} // namespace pellam::Lume
