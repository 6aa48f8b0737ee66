#include "TerminationSignals.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <QSocketNotifier>

#include "Log.h"

namespace pellam {

namespace {

sigset_t terminationSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

} // namespace

void TerminationSignals::block() {
    const sigset_t set = terminationSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TerminationSignals::TerminationSignals(std::function<void(int signal)> handler)
    : handler_(std::move(handler)) {
    const sigset_t set = terminationSet();
    fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd_ < 0) {
        Log::error("cannot listen for termination signals");
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { read(); });
}

TerminationSignals::~TerminationSignals() {
    notifier_.reset();
    if (fd_ >= 0) {
        close(fd_);
    }
}

void TerminationSignals::read() {
    signalfd_siginfo info{};
    while (::read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        if (handler_) {
            handler_(static_cast<int>(info.ssi_signo));
        }
    }
}

} // namespace pellam
