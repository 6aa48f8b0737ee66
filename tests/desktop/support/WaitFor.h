#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace pellam::test {

// Polls the condition until it holds or the time is up; false on time-out. For tests without an event
// loop of their own (see EventLoop.h for those with one).
inline bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace pellam::test
