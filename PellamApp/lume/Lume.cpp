#include "Lume.h"

#include <cstdint>

#include "DesktopPreferences.h"

namespace pellam::Lume {

namespace {

// "#RRGGBB" as a colour, with an optional alpha.
constexpr Color hex(std::uint32_t rgb, double alpha = 1) {
    return {static_cast<double>((rgb >> 16) & 0xFF) / 255, static_cast<double>((rgb >> 8) & 0xFF) / 255,
            static_cast<double>(rgb & 0xFF) / 255, alpha};
}

constexpr Color black(double alpha) {
    return {0, 0, 0, alpha};
}
constexpr Color white(double alpha) {
    return {1, 1, 1, alpha};
}

} // namespace

Color AdaptiveColor::resolved() const {
    return resolved(prefersDark());
}

bool prefersDark() {
    return DesktopPreferences::shared().prefersDark();
}

namespace Motion {

bool reduced() {
    return DesktopPreferences::shared().reduceMotion();
}

std::optional<Curve> standard() {
    if (reduced())
        return std::nullopt;
    return Curve{Curve::Kind::easeOut, 0.2};
}

std::optional<Curve> fast() {
    if (reduced())
        return std::nullopt;
    return Curve{Curve::Kind::easeOut, 0.13};
}

std::optional<Curve> spring() {
    if (reduced())
        return std::nullopt;
    return Curve{Curve::Kind::spring, 0.34, 0.78};
}

} // namespace Motion

const AdaptiveColor accent = adaptive(hex(0x77889A), hex(0x9BADC0));
const AdaptiveColor accentButton = adaptive(hex(0x67788A), hex(0x67788A));
const AdaptiveColor accentButtonHover = adaptive(hex(0x59697B), hex(0x59697B));
const AdaptiveColor accentText = adaptive(hex(0x59697B), hex(0x9BADC0));
const AdaptiveColor accentIcon = adaptive(hex(0x748597), hex(0x9BADC0));
const AdaptiveColor onAccent = adaptive(white(1), white(1));
const AdaptiveColor content = adaptive(hex(0xF4F4F7), hex(0x1B1B1D));
const AdaptiveColor card = adaptive(hex(0xFFFFFF), hex(0x2A2A2D));
const AdaptiveColor card2 = adaptive(hex(0xF3F3F6), hex(0x202022));
const AdaptiveColor elev = adaptive(hex(0xFFFFFF), hex(0x3A3A3D));
const AdaptiveColor elev2 = adaptive(hex(0xECECEF), hex(0x2C2C2F));
const AdaptiveColor inkPrimary = adaptive(hex(0x1D1D1F), hex(0xFFFFFF));
const AdaptiveColor inkSecondary = adaptive(hex(0x000000, 0.66), hex(0xEBEBF5, 0.84));
const AdaptiveColor inkTertiary = adaptive(hex(0x000000, 0.58), hex(0xEBEBF5, 0.66));
const AdaptiveColor inkQuaternary = adaptive(hex(0x000000, 0.46), hex(0xEBEBF5, 0.45));
const AdaptiveColor success = adaptive(hex(0x0B6B31), hex(0x3CDC68));
const AdaptiveColor danger = adaptive(hex(0xC00010), hex(0xFF7B74));
const AdaptiveColor warning = adaptive(hex(0x8F4A00), hex(0xFFB340));

// The primary label colour is black on light and white on dark; these take it at a fixed opacity.
const AdaptiveColor hairline = adaptive(black(0.11), white(0.11));
const AdaptiveColor hoverWash = adaptive(black(0.06), white(0.06));
const Color destructiveFill = hex(0xC00010);
const Color destructiveFillHover = hex(0xA8000C);

} // namespace pellam::Lume
