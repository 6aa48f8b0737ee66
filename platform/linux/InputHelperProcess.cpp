#include "InputHelperProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

extern char** environ;

namespace pellam::platform {

std::optional<InputHelperProcess> InputHelperProcess::start(const std::filesystem::path& program,
                                                            const std::vector<std::filesystem::path>& devices,
                                                            std::string* error) {
    const auto fail = [error](const std::string& why) {
        if (error) {
            *error = why;
        }
        return std::nullopt;
    };
    int control[2];
    int output[2];
    if (::pipe2(control, O_CLOEXEC) != 0) {
        return fail(std::strerror(errno));
    }
    if (::pipe2(output, O_CLOEXEC) != 0) {
        const int saved = errno;
        ::close(control[0]);
        ::close(control[1]);
        return fail(std::strerror(saved));
    }
    // The helper's ends become its standard input and output; everything else stays here.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, control[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    std::vector<std::string> arguments{program.string()};
    for (const auto& device : devices) {
        arguments.push_back(device.string());
    }
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(control[0]);
    ::close(output[1]);
    if (spawned != 0) {
        ::close(control[1]);
        ::close(output[0]);
        return fail(program.string() + ": " + std::strerror(spawned));
    }
    ::fcntl(output[0], F_SETFL, ::fcntl(output[0], F_GETFL) | O_NONBLOCK);
    return InputHelperProcess(pid, control[1], output[0]);
}

InputHelperProcess::~InputHelperProcess() {
    stop();
}

InputHelperProcess::InputHelperProcess(InputHelperProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), control_(std::exchange(other.control_, -1)),
      records_(std::move(other.records_)) {}

InputHelperProcess& InputHelperProcess::operator=(InputHelperProcess&& other) noexcept {
    if (this != &other) {
        stop();
        pid_ = std::exchange(other.pid_, -1);
        control_ = std::exchange(other.control_, -1);
        records_ = std::move(other.records_);
    }
    return *this;
}

void InputHelperProcess::stop() {
    if (control_ >= 0) {
        ::close(control_);
        control_ = -1;
    }
    if (pid_ <= 0) {
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + stopGrace;
    while (::waitpid(pid_, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
}

std::optional<InputRecord> InputHelperProcess::awaitScan(std::chrono::milliseconds limit,
                                                         std::vector<InputRecord>& more) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        auto read = records_.readAvailable();
        if (!read.records.empty()) {
            const InputRecord first = read.records.front();
            more.assign(read.records.begin() + 1, read.records.end());
            if (first.type != InputRecord::scanned) {
                return std::nullopt;
            }
            return first;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (read.ended || left.count() <= 0) {
            return std::nullopt;
        }
        pollfd wait{records_.fd(), POLLIN, 0};
        ::poll(&wait, 1, static_cast<int>(left.count()));
    }
}

} // namespace pellam::platform
