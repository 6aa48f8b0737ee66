#pragma once

#include <string>

// The short duration text shown as time saved: "42s", "5m 07s", "2h 05m", translated.
namespace pellam::TimeFormat {

// Whole seconds, truncated toward zero. NaN and negative values show as 0s; +inf and anything
// beyond the 64-bit integer range show as the largest 64-bit number of seconds.
std::string duration(double seconds);

} // namespace pellam::TimeFormat
