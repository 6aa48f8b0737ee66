#include "TimeFormat.h"

#include "L10n.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace pellam::TimeFormat {

namespace {

std::int64_t wholeSeconds(double seconds) {
    // 2^63 is the first double past the int64 range; converting it or anything larger is undefined.
    constexpr double limit = 9223372036854775808.0;
    if (std::isnan(seconds) || seconds < 0) {
        return 0;
    }
    if (seconds >= limit) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return static_cast<std::int64_t>(seconds);
}

std::string twoDigits(std::int64_t value) {
    auto text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

} // namespace

std::string duration(double seconds) {
    const std::int64_t s = wholeSeconds(seconds);
    if (s < 60) {
        return L10n::string(LocalizedText("%@s", {std::to_string(s)}));
    }
    if (s < 3600) {
        return L10n::string(LocalizedText("%@m %@s", {std::to_string(s / 60), twoDigits(s % 60)}));
    }
    return L10n::string(LocalizedText("%@h %@m", {std::to_string(s / 3600), twoDigits(s / 60 % 60)}));
}

} // namespace pellam::TimeFormat
