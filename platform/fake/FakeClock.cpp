#include "FakeClock.h"

namespace pellam::platform {

Date FakeClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

void FakeClock::advance(double seconds) {
    std::lock_guard lock(mutex_);
    now_ = now_ + seconds;
}

} // namespace pellam::platform
