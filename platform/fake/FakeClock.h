#pragma once

#include <mutex>

#include "Date.h"

namespace pellam::platform {

// A clock that moves only when told to: requests to fake elements advance it by their delay, and tests
// step it instead of sleeping. Safe to share between threads.
class FakeClock {
public:
    explicit FakeClock(Date start = Date(800'000'000.0)) : now_(start) {}

    Date now() const;
    void advance(double seconds);
    // A Clock that reads this one; the FakeClock must outlive it.
    Clock clock() const {
        return [this] { return now(); };
    }

private:
    mutable std::mutex mutex_;
    Date now_;
};

} // namespace pellam::platform
