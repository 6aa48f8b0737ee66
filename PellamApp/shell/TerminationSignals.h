#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include <QObject>

namespace pellam {

// Turns SIGTERM, SIGINT and SIGHUP into a call on the event loop, so a logout, a closed terminal or Ctrl+C
// ends the program the way Quit does. The signals are blocked and read from a signalfd on a thread of
// their own: block() must run before any thread is started, so every later thread inherits the mask and
// none of them is interrupted. A program whose event loop does not end within the grace after a signal
// (its main thread stuck in some long piece of work) is ended anyway, with the status a shell gives a
// process killed by that signal.
class TerminationSignals {
public:
    static constexpr std::chrono::milliseconds defaultGrace{1000};

    // Blocks the termination signals in the calling thread (and the threads it starts later).
    static void block();

    // Calls `handler` on the calling thread's event loop for the first signal that arrives while this
    // lives; destroying it ends the grace.
    explicit TerminationSignals(std::function<void(int signal)> handler,
                                std::chrono::milliseconds grace = defaultGrace);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    bool isListening() const { return fd_ >= 0; }

private:
    void watch();

    std::function<void(int)> handler_;
    std::chrono::milliseconds grace_;
    int fd_ = -1;
    int stop_ = -1; // an eventfd the destructor signals
    // Receives the queued handler call; destroying it drops a call still pending.
    QObject receiver_;
    std::thread thread_;
};

} // namespace pellam
