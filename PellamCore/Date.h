#pragma once

#include <functional>

namespace pellam {

// A point in time, held the way the files store it: seconds since 2001-01-01 00:00:00 UTC.
class Date {
public:
    // Seconds between the Unix epoch and 2001-01-01 00:00:00 UTC.
    static constexpr double unixOffset = 978307200.0;
    // Seconds in a week: how far back "this week" reaches.
    static constexpr double week = 604'800;

    constexpr Date() = default;
    constexpr explicit Date(double sinceReference) : seconds_(sinceReference) {}

    static Date now();
    static constexpr Date fromUnix(double unixSeconds) { return Date(unixSeconds - unixOffset); }

    constexpr double sinceReference() const { return seconds_; }
    constexpr double unix() const { return seconds_ + unixOffset; }

    constexpr Date operator+(double seconds) const { return Date(seconds_ + seconds); }
    constexpr Date operator-(double seconds) const { return Date(seconds_ - seconds); }
    constexpr double operator-(Date other) const { return seconds_ - other.seconds_; }
    constexpr auto operator<=>(const Date&) const = default;

private:
    double seconds_ = 0.0;
};

// Where "now" comes from; tests step a fake one instead of sleeping.
using Clock = std::function<Date()>;

} // namespace pellam
