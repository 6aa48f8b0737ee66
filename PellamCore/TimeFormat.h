#pragma once

#include <string>

// Times as the interface language writes them: the time saved ("42s", "5m 07s", "2h 05m") and the hold
// delay ("0.25s", "0,25 s"), with the numbers in the language's digits and signs.
namespace pellam::TimeFormat {

// Whole seconds, truncated toward zero. NaN and negative values show as 0s; +inf and anything
// beyond the 64-bit integer range show as the largest 64-bit number of seconds.
std::string duration(double seconds);

// Seconds rounded to hundredths (halves away from zero) in their shortest form: 0.25 gives "0.25s",
// 0.3 "0.3s", 1 "1s"; in German "0,25 s".
std::string delay(double seconds);

} // namespace pellam::TimeFormat
