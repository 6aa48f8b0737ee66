#pragma once

#include <functional>
#include <memory>

#include <signal.h>

class QSocketNotifier;

namespace pellam {

// Turns SIGTERM and SIGINT into a call on the event loop, so a logout or Ctrl+C ends the program the way
// Quit does. The signals are blocked and read from a signalfd: block() must run before any thread is
// started, so every later thread inherits the mask and none of them is interrupted.
class TerminationSignals {
public:
    // Blocks SIGTERM and SIGINT in the calling thread (and the threads it starts later).
    static void block();

    // Calls `handler` on the event loop for each signal that arrives while this lives.
    explicit TerminationSignals(std::function<void(int signal)> handler);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    bool isListening() const { return fd_ >= 0; }

private:
    void read();

    std::function<void(int)> handler_;
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace pellam
