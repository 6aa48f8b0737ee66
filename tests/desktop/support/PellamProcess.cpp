#include "support/PellamProcess.h"

#include "support/ChildProcess.h"
#include "support/CommandOutput.h"
#include "support/WindowGeometry.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

namespace pellam::test {

namespace {

using Clock = std::chrono::steady_clock;

std::optional<int> reap(pid_t pid, std::chrono::milliseconds within) {
    const auto deadline = Clock::now() + within;
    while (true) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (done < 0) {
            return std::nullopt;
        }
        if (Clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace

std::optional<PellamProcess> PellamProcess::launch(const std::filesystem::path& home,
                                                   const std::map<std::string, std::string>& settings,
                                                   const std::vector<std::string>& arguments) {
    const auto config = home / "config";
    const auto data = home / "data";
    std::filesystem::create_directories(config / "Pellam");
    std::filesystem::create_directories(data);
    if (!settings.empty()) {
        std::ofstream file(config / "Pellam" / "Pellam.conf");
        file << "[General]\n";
        for (const auto& [key, value] : settings) {
            file << key << "=" << value << "\n";
        }
    }
    const auto logFile = home / "pellam.log";

    std::vector<std::string> args{PELLAM_BINARY};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        if (!text.starts_with("XDG_CONFIG_HOME=") && !text.starts_with("XDG_DATA_HOME=") &&
            !text.starts_with("PELLAM_LOG=")) {
            env.emplace_back(text);
        }
    }
    env.push_back("XDG_CONFIG_HOME=" + config.string());
    env.push_back("XDG_DATA_HOME=" + data.string());
    env.push_back("PELLAM_LOG=stderr");

    const int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (log < 0) {
        return std::nullopt;
    }
    const pid_t pid = spawnChild(args, log, log, env);
    ::close(log);
    if (pid < 0) {
        return std::nullopt;
    }
    return PellamProcess(pid, logFile);
}

PellamProcess::PellamProcess(PellamProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), logFile_(std::move(other.logFile_)) {}

PellamProcess& PellamProcess::operator=(PellamProcess&& other) noexcept {
    if (this != &other) {
        terminate(SIGKILL);
        pid_ = std::exchange(other.pid_, -1);
        logFile_ = std::move(other.logFile_);
    }
    return *this;
}

PellamProcess::~PellamProcess() {
    if (pid_ > 0 && !terminate(SIGTERM, std::chrono::seconds(5))) {
        terminate(SIGKILL);
    }
}

std::string PellamProcess::log() const {
    std::ifstream file(logFile_);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool PellamProcess::running() const {
    if (pid_ <= 0) {
        return false;
    }
    // Looks without reaping, so terminate() still gets the status.
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

bool PellamProcess::waitForLog(const std::string& text, std::chrono::milliseconds timeout) const {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        if (log().find(text) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return log().find(text) != std::string::npos;
}

std::optional<int> PellamProcess::terminate(int signal, std::chrono::milliseconds timeout) {
    if (pid_ <= 0) {
        return std::nullopt;
    }
    ::kill(pid_, signal);
    const auto status = reap(pid_, timeout);
    if (status) {
        pid_ = -1;
    }
    return status;
}

std::optional<std::string> PellamProcess::visibleSheet() const {
    const auto out =
        runCommand("xdotool search --onlyvisible --pid " + std::to_string(pid_) + " 2>/dev/null");
    std::istringstream ids(out ? out->output : "");
    for (std::string id; std::getline(ids, id);) {
        if (const auto g = WindowGeometry::of(id); g && g->width > 150 && g->height > 100) {
            return id;
        }
    }
    return std::nullopt;
}

std::optional<WindowGeometry> PellamProcess::visibleToast() const {
    const auto out =
        runCommand("xdotool search --onlyvisible --pid " + std::to_string(pid_) + " 2>/dev/null");
    std::istringstream ids(out ? out->output : "");
    for (std::string id; std::getline(ids, id);) {
        if (const auto g = WindowGeometry::of(id);
            g && g->width >= 100 && g->width <= 800 && g->height >= 30 && g->height <= 160) {
            return g;
        }
    }
    return std::nullopt;
}

} // namespace pellam::test
