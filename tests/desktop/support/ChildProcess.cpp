#include "support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace pellam::test {

namespace {

// A null-terminated list of pointers into `texts`, for exec.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> list;
    for (auto& text : texts) {
        list.push_back(text.data());
    }
    list.push_back(nullptr);
    return list;
}

} // namespace

pid_t spawnChild(const std::vector<std::string>& arguments, int output, int error,
                 const std::optional<std::vector<std::string>>& environment) {
    // Everything the child touches is prepared before fork: a threaded parent's child may not allocate.
    std::vector<std::string> args = arguments;
    std::vector<std::string> env = environment.value_or(std::vector<std::string>{});
    const std::vector<char*> argv = pointers(args);
    const std::vector<char*> envp = pointers(env);
    const bool ownEnvironment = environment.has_value();

    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0) {
        return pid < 0 ? -1 : pid;
    }
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) {
        ::_exit(127);
    }
    const int null = ::open("/dev/null", O_RDONLY);
    if (null < 0 || ::dup2(null, STDIN_FILENO) < 0 || ::dup2(output, STDOUT_FILENO) < 0 ||
        (error >= 0 && ::dup2(error, STDERR_FILENO) < 0)) {
        ::_exit(127);
    }
    // The test runner may block signals for its own threads; the program starts with a clean mask.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (ownEnvironment) {
        ::execve(argv[0], argv.data(), envp.data());
    } else {
        ::execv(argv[0], argv.data());
    }
    ::_exit(127);
}

bool awaitReady(int fd, pid_t pid, std::chrono::steady_clock::time_point deadline) {
    using Clock = std::chrono::steady_clock;
    const std::string expected = "ready " + std::to_string(pid);
    std::string line;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd entry{fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return false;
        }
        char c = 0;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        if (c != '\n') {
            line += c;
        } else if (line == expected) {
            return true;
        } else {
            line.clear();
        }
    }
}

} // namespace pellam::test
