#pragma once

#include <chrono>
#include <functional>

#include <QCoreApplication>

namespace pellam::test {

// Runs the Qt event loop until the condition holds or the seconds have passed; false on time-out.
inline bool waitUntil(const std::function<bool()>& condition, double seconds = 5) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace pellam::test
