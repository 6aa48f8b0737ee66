#pragma once

#include <functional>
#include <thread>

namespace pellam {

// Runs a last piece of work when the process ends through exit() while an instance lives. Qt's X11
// backend ends the program that way when the display goes away (a logout that takes the X server with
// it, a crashed server), without returning from its event loop. The work runs only when exit() is called
// on the thread that made the instance, never beside that thread's own work. One instance at a time.
class ProcessExit {
public:
    explicit ProcessExit(std::function<void()> work);
    ~ProcessExit();
    ProcessExit(const ProcessExit&) = delete;
    ProcessExit& operator=(const ProcessExit&) = delete;

private:
    static void atExit();

    std::function<void()> work_;
    std::thread::id owner_;
};

} // namespace pellam
