#include "Date.h"

#include <chrono>

namespace pellam {

Date Date::now() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return fromUnix(std::chrono::duration<double>(since).count());
}

} // namespace pellam
