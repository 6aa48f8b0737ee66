#include "support/DesktopApp.h"

#include "support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <utility>

extern char** environ;

namespace pellam::test {

std::optional<DesktopApp> DesktopApp::launch(const std::vector<std::string>& arguments,
                                             const std::filesystem::path& home,
                                             const std::vector<std::string>& environment) {
    const std::vector<std::pair<std::string, std::filesystem::path>> folders = {
        {"HOME", home},
        {"XDG_CONFIG_HOME", home / "config"},
        {"XDG_DATA_HOME", home / "data"},
        {"XDG_CACHE_HOME", home / "cache"},
    };
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        bool replaced = false;
        for (const auto& [name, path] : folders) {
            replaced = replaced || text.starts_with(name + "=");
        }
        if (!replaced) {
            env.push_back(text);
        }
    }
    for (const auto& [name, path] : folders) {
        std::filesystem::create_directories(path);
        env.push_back(name + "=" + path.string());
    }
    env.insert(env.end(), environment.begin(), environment.end());
    // What it prints goes to a file in its home: some applications warn about every key they meet.
    const int output = ::open((home / "output.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const pid_t pid = output < 0 ? -1 : spawnChild(arguments, output, output, env);
    if (output >= 0) {
        ::close(output);
    }
    if (pid < 0) {
        return std::nullopt;
    }
    return DesktopApp(pid);
}

DesktopApp::DesktopApp(DesktopApp&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), status_(std::exchange(other.status_, std::nullopt)) {}

DesktopApp& DesktopApp::operator=(DesktopApp&& other) noexcept {
    if (this != &other) {
        stop();
        pid_ = std::exchange(other.pid_, -1);
        status_ = std::exchange(other.status_, std::nullopt);
    }
    return *this;
}

DesktopApp::~DesktopApp() {
    stop();
}

std::string DesktopApp::ended() {
    if (!status_ && pid_ > 0) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = status;
        }
    }
    if (!status_) {
        return {};
    }
    return WIFSIGNALED(*status_) ? "killed by signal " + std::to_string(WTERMSIG(*status_))
                                 : "exited with " + std::to_string(WEXITSTATUS(*status_));
}

void DesktopApp::stop() {
    if (pid_ <= 0) {
        return;
    }
    if (ended().empty()) {
        ::kill(pid_, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (ended().empty() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (ended().empty()) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    pid_ = -1;
}

} // namespace pellam::test
