#include "TerminationSignals.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdint>

#include "Log.h"

namespace pellam {

namespace {

sigset_t terminationSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

// Written with write(2) alone: the main thread may hold any lock the logger or the C library take.
void sayEndingAnyway() {
    static constexpr char message[] = "pellam: did not end in time after a termination signal; ending now\n";
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, message, sizeof message - 1);
}

} // namespace

void TerminationSignals::block() {
    const sigset_t set = terminationSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TerminationSignals::TerminationSignals(std::function<void(int signal)> handler,
                                       std::chrono::milliseconds grace)
    : handler_(std::move(handler)), grace_(grace) {
    const sigset_t set = terminationSet();
    fd_ = signalfd(-1, &set, SFD_CLOEXEC);
    stop_ = eventfd(0, EFD_CLOEXEC);
    if (fd_ < 0 || stop_ < 0) {
        Log::error("cannot listen for termination signals");
        if (fd_ >= 0) {
            close(fd_);
            fd_ = -1;
        }
        return;
    }
    thread_ = std::thread([this] { watch(); });
}

TerminationSignals::~TerminationSignals() {
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(stop_, &one, sizeof one);
        thread_.join();
    }
    if (fd_ >= 0) {
        close(fd_);
    }
    if (stop_ >= 0) {
        close(stop_);
    }
}

void TerminationSignals::watch() {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {stop_, POLLIN, 0}};
    int number = 0;
    while (number == 0) {
        if (poll(fds, 2, -1) < 0) {
            continue; // EINTR: nothing here is meant to interrupt us
        }
        if (fds[1].revents != 0) {
            return;
        }
        signalfd_siginfo info{};
        if (::read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            number = static_cast<int>(info.ssi_signo);
        }
    }
    // The owner's event loop ends the program; later signals change nothing.
    QMetaObject::invokeMethod(
        &receiver_,
        [handler = handler_, number] {
            if (handler) {
                handler(number);
            }
        },
        Qt::QueuedConnection);
    pollfd stop{stop_, POLLIN, 0};
    int ready = 0;
    do {
        ready = poll(&stop, 1, static_cast<int>(grace_.count()));
    } while (ready < 0);
    if (ready == 0) {
        sayEndingAnyway();
        _exit(128 + number);
    }
}

} // namespace pellam
