#include "support/FixtureProcess.h"

#include "support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>
#include <vector>

namespace pellam::test {

namespace {

using Clock = std::chrono::steady_clock;

// Waits up to the given time for the child to end; true once it is reaped.
bool reap(pid_t pid, std::chrono::milliseconds within) {
    const auto deadline = Clock::now() + within;
    while (true) {
        const pid_t done = ::waitpid(pid, nullptr, WNOHANG);
        if (done == pid || (done < 0 && errno == ECHILD)) {
            return true;
        }
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace

std::filesystem::path FixtureProcess::menusFile(const std::string& name) {
    return std::filesystem::path(PELLAM_FIXTURE_MENUS) / name;
}

std::string FixtureProcess::program(Toolkit toolkit) {
    return toolkit == Toolkit::Qt ? PELLAM_FIXTURE_APP_QT : PELLAM_FIXTURE_APP;
}

std::optional<FixtureProcess> FixtureProcess::launch(const std::string& menus, const std::string& className,
                                                     const std::string& title,
                                                     std::chrono::milliseconds timeout) {
    return launch(Toolkit::Gtk, menus, className, title, timeout);
}

std::optional<FixtureProcess> FixtureProcess::launch(Toolkit toolkit, const std::string& menus,
                                                     const std::string& className, const std::string& title,
                                                     std::chrono::milliseconds timeout,
                                                     const std::vector<std::string>& options) {
    const std::string file = menus.find('/') == std::string::npos ? menusFile(menus).string() : menus;
    std::vector<std::string> args{program(toolkit), file};
    if (!className.empty()) {
        args.insert(args.end(), {"--class", className});
    }
    if (!title.empty()) {
        args.insert(args.end(), {"--title", title});
    }
    args.insert(args.end(), options.begin(), options.end());
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    const pid_t pid = spawnChild(args, pipe[1]);
    if (pid < 0) {
        ::close(pipe[0]);
        ::close(pipe[1]);
        return std::nullopt;
    }
    ::close(pipe[1]);
    FixtureProcess process(pid, pipe[0]);
    if (!awaitReady(pipe[0], pid, Clock::now() + timeout)) {
        return std::nullopt; // the destructor ends and reaps the child
    }
    return process;
}

FixtureProcess::FixtureProcess(FixtureProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), output_(std::exchange(other.output_, -1)) {}

FixtureProcess& FixtureProcess::operator=(FixtureProcess&& other) noexcept {
    if (this != &other) {
        stop();
        pid_ = std::exchange(other.pid_, -1);
        output_ = std::exchange(other.output_, -1);
    }
    return *this;
}

FixtureProcess::~FixtureProcess() {
    stop();
}

void FixtureProcess::stop() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::kill(pid_, SIGCONT); // a stopped app only acts on SIGTERM once it runs again
        if (!reap(pid_, std::chrono::seconds(2))) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    if (output_ >= 0) {
        ::close(output_);
        output_ = -1;
    }
}

} // namespace pellam::test
