#pragma once

#include <cstdint>

namespace pellam {

// When the coach may nudge; the application uses these values as they are.
struct CoachPolicy {
    std::int64_t repeatsBeforeNudging = 3; // picks of one command within window before a nudge
    double window = 604'800;               // seconds (7 days) picks are counted back
    double perCommandCooldown = 1'800;     // seconds between two nudges for one command
    std::int64_t dailyCap = 6;             // nudges within any 24 hours, all commands together
    double minimumElapsed = 0.45;          // seconds; faster picks are not worth a nudge
};

} // namespace pellam
