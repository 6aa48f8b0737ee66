// Pellam beside applications whose accessibility trees are broken or hostile (atspi_peer.py serves them,
// as its own process with its own window, registered with the registry like any toolkit): whatever such
// an application answers, or fails to answer, pellam stays alive, idle and small, keeps its index of it
// small, and the application brought to the front next shows its sheet on the first hold, as quickly as
// after a well-behaved application.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/ChildProcess.h"
#include "support/CommandOutput.h"
#include "support/FixtureProcess.h"
#include "support/PellamProcess.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"
#include "support/WindowGeometry.h"
#include "support/Xdotool.h"

namespace pellam::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t memoryLimitKb = 200 * 1024;
constexpr std::uintmax_t indexLimitBytes = 1024 * 1024;
// Processor time pellam may spend in a second and a half with nothing to do.
constexpr double idleCpuSeconds = 0.1;

struct Mode {
    const char* name;
    const char* peerMode; // atspi_peer.py's
    bool stopped;         // the peer hangs: stopped with SIGSTOP once it is in front
};

const Mode control{"Control", "control", false};

std::int64_t millisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

std::string windowOf(pid_t pid) {
    std::string window;
    waitFor(
        [&] {
            const auto out =
                runCommand("xdotool search --onlyvisible --pid " + std::to_string(pid) + " | head -n1");
            return out && !(window = trimmed(out->output)).empty();
        },
        10s);
    return window;
}

// The peer as a child of the test; ended (woken first, if stopped) and reaped at the end of scope.
class Peer {
public:
    static std::optional<Peer> launch(const std::string& mode, const std::string& className) {
        int pipe[2];
        if (::pipe2(pipe, O_CLOEXEC) != 0) {
            return std::nullopt;
        }
        const pid_t pid = spawnChild({"/usr/bin/python3", PELLAM_DESKTOP_SCRIPTS "/atspi_peer.py", mode,
                                      "--wm-class", className, "--title", className},
                                     pipe[1]);
        ::close(pipe[1]);
        Peer peer(pid, pipe[0]);
        if (pid < 0 || !awaitReady(peer.output_, peer.pid_, Clock::now() + 30s)) {
            return std::nullopt;
        }
        return peer;
    }

    Peer(Peer&& other) noexcept
        : pid_(std::exchange(other.pid_, -1)), output_(std::exchange(other.output_, -1)) {}
    Peer& operator=(Peer&&) = delete;
    ~Peer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::kill(pid_, SIGCONT);
            ::waitpid(pid_, nullptr, 0);
        }
        if (output_ >= 0) {
            ::close(output_);
        }
    }

    pid_t pid() const { return pid_; }

private:
    Peer(pid_t pid, int output) : pid_(pid), output_(output) {}

    pid_t pid_ = -1;
    int output_ = -1;
};

// Processor time a process has spent, user and system, in seconds.
double cpuSeconds(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto close = stat.rfind(')');
    if (close == std::string::npos) {
        return -1;
    }
    std::istringstream fields(stat.substr(close + 2));
    std::vector<std::string> values;
    for (std::string value; fields >> value;) {
        values.push_back(value);
    }
    // After the name: state (3rd field) ... utime (14th), stime (15th).
    if (values.size() < 13) {
        return -1;
    }
    return double(std::stoll(values[11]) + std::stoll(values[12])) / double(::sysconf(_SC_CLK_TCK));
}

// A line of /proc/PID/status in kB ("VmHWM", "VmRSS"); -1 when absent.
std::int64_t statusKb(pid_t pid, const std::string& key) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(file, line);) {
        if (line.starts_with(key + ":")) {
            return std::stoll(line.substr(key.size() + 1));
        }
    }
    return -1;
}

// The lines of the log that report a finished read of the named application.
std::vector<std::string> readsOf(const std::string& log, const std::string& name) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.find(name + ": ") != std::string::npos &&
            (line.find(" shortcuts from ") != std::string::npos ||
             line.find(": giving up") != std::string::npos)) {
            lines.push_back(line);
        }
    }
    return lines;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) {
        out += "\n    " + line;
    }
    return out;
}

// What one run of a mode measured.
struct Measured {
    std::int64_t readyMs = -1; // from the neighbour's activation until pellam had read it
    bool sheetOnFirstHold = false;
    double idleCpu = -1;      // seconds spent in 1.5 s once the reads under way have ended
    std::int64_t peakKb = -1; // VmHWM
    std::uintmax_t largestIndex = 0;
    std::string largestIndexName;
    bool alive = false;
    std::string peerReads; // pellam's log lines about the peer
    std::string log;
};

class AtspiPeerDesktopTest : public testing::TestWithParam<Mode> {
protected:
    static void SetUpTestSuite() {
        // The well-behaved application brought to the front after the peer: the GTK fixture app.
        neighbour_ = new std::optional<FixtureProcess>(FixtureProcess::launch(
            "full.json", neighbourName, "Peer neighbour " + std::to_string(::getpid())));
        if (*neighbour_) {
            neighbourWindow_ = windowOf((*neighbour_)->pid());
        }
    }

    static void TearDownTestSuite() {
        delete neighbour_;
        neighbour_ = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(neighbour_ && *neighbour_) << "the fixture app did not start";
        ASSERT_FALSE(neighbourWindow_.empty());
    }

    void TearDown() override { std::system("xdotool keyup ctrl"); }

    // Pellam started with the peer in front, one hold there, then the neighbour brought to the front and
    // held; a fresh pellam and home each time, so that nothing one mode leaves behind reaches the next.
    static Measured measure(const Mode& mode) {
        Measured result;
        const std::string peerName = std::string("PellamPeer") + mode.name;
        auto peer = Peer::launch(mode.peerMode, peerName);
        EXPECT_TRUE(peer) << "the peer did not start";
        if (!peer) {
            return result;
        }
        const std::string peerWindow = windowOf(peer->pid());
        EXPECT_FALSE(peerWindow.empty());
        xdotool("windowactivate --sync " + peerWindow);
        if (mode.stopped) {
            ::kill(peer->pid(), SIGSTOP);
        }

        // The peer's own desktop entry, found by its window's class: without one the peer would be named
        // after the Python interpreter's entry.
        TempDir home;
        home.write("data/applications/" + peerName + ".desktop",
                   "[Desktop Entry]\nType=Application\nName=" + peerName + "\nExec=" + peerName +
                       "\nStartupWMClass=" + peerName + "\n");
        auto pellam = PellamProcess::launch(home.path());
        EXPECT_TRUE(pellam);
        if (!pellam) {
            return result;
        }
        EXPECT_TRUE(pellam->waitForLog("Pellam running")) << pellam->log();

        // One hold with the peer in front; the well-behaved peer's own sheet shows.
        if (std::string(mode.name) == control.name) {
            EXPECT_TRUE(pellam->waitForLog(peerName + ": ", 10s)) << pellam->log();
            xdotool("keydown ctrl");
            EXPECT_TRUE(waitFor([&] { return pellam->visibleSheet().has_value(); }, 3s)) << pellam->log();
        } else {
            // Long enough to count as a hold (a quarter of a second), and no longer.
            xdotool("keydown ctrl");
            std::this_thread::sleep_for(400ms);
        }
        xdotool("keyup ctrl");
        const bool peerReadBeforeSwitch = !readsOf(pellam->log(), peerName).empty();

        xdotool("windowactivate --sync " + neighbourWindow_);
        const auto activated = Clock::now();
        if (waitFor([&] { return !readsOf(pellam->log(), neighbourName).empty(); }, 20s)) {
            result.readyMs = millisecondsSince(activated);
        }
        xdotool("keydown ctrl");
        result.sheetOnFirstHold = waitFor([&] { return pellam->visibleSheet().has_value(); }, 2s);
        xdotool("keyup ctrl");

        // A read of the peer that ends after the switch is kept by nobody: the peer comes back to the front
        // and is read again there, so that the index pellam keeps of it, if any, is written.
        if (!peerReadBeforeSwitch) {
            const auto reads = readsOf(pellam->log(), peerName).size();
            // Not awaited for long: a stopped peer's window may never take the focus.
            std::system(("timeout 5 xdotool windowactivate --sync " + peerWindow).c_str());
            waitFor([&] { return readsOf(pellam->log(), peerName).size() > reads; }, 5s);
        }
        // Idle once the reads under way have ended (a read of the peer left behind runs on to its deadline,
        // and reading megabytes of text costs a sanitizer build a good part of a second), with the neighbour
        // in front: a peer left in front with an empty or cut-short menu is rightly read again a second
        // later.
        xdotool("windowactivate --sync " + neighbourWindow_);
        std::this_thread::sleep_for(200ms);
        const double before = cpuSeconds(pellam->pid());
        std::this_thread::sleep_for(1500ms);
        result.idleCpu = cpuSeconds(pellam->pid()) - before;

        const auto indexes = home / "data" / "Pellam" / "indexes";
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(indexes, error)) {
            const auto size = entry.file_size(error);
            if (!error && size >= result.largestIndex) {
                result.largestIndex = size;
                result.largestIndexName = entry.path().filename().string();
            }
        }
        result.peakKb = statusKb(pellam->pid(), "VmHWM");
        result.alive = pellam->running();
        result.peerReads = joined(readsOf(pellam->log(), peerName));
        result.log = pellam->log();
        return result;
    }

    // How long the neighbour took to be read after the control mode, measured once per run of the suite.
    static std::int64_t controlReadyMs() {
        if (controlReadyMs_ < 0) {
            controlReadyMs_ = measure(control).readyMs;
        }
        return controlReadyMs_;
    }

    static constexpr const char* neighbourName = "PellamPeerNeighbour";
    static inline std::optional<FixtureProcess>* neighbour_ = nullptr;
    static inline std::string neighbourWindow_;
    static inline std::int64_t controlReadyMs_ = -1;
};

TEST_P(AtspiPeerDesktopTest, PellamStaysAliveIdleAndSmallAndTheNextApplicationShowsItsSheetAtOnce) {
    const Mode& mode = GetParam();
    const bool isControl = std::string(mode.name) == control.name;
    const Measured result = measure(mode);
    if (isControl && result.readyMs >= 0) {
        controlReadyMs_ = result.readyMs;
    }
    const std::int64_t baseline = controlReadyMs();
    ASSERT_GE(baseline, 0) << "the neighbour was never read after the control mode";
    // Generous: this checks that nothing waits behind the peer, not how fast a read is.
    const std::int64_t bound = 2 * baseline + 500;

    std::cout << "[ " << mode.name << " ] neighbour read in " << result.readyMs << " ms (control " << baseline
              << " ms), sheet on first hold: " << result.sheetOnFirstHold << ", idle CPU " << result.idleCpu
              << " s, peak RSS " << result.peakKb / 1024 << " MB, largest index " << result.largestIndex
              << " bytes (" << result.largestIndexName << "), alive: " << result.alive
              << "\n  reads of the peer:" << result.peerReads << std::endl;

    EXPECT_TRUE(result.alive) << result.log;
    EXPECT_GE(result.readyMs, 0) << "the neighbour was never read";
    EXPECT_LE(result.readyMs, bound) << "the neighbour waited behind the peer\n" << result.log;
    EXPECT_TRUE(result.sheetOnFirstHold) << "no sheet on the first hold in the neighbour";
    EXPECT_LT(result.idleCpu, idleCpuSeconds) << "pellam kept working with nothing to do";
    EXPECT_GT(result.peakKb, 0);
#if !defined(__SANITIZE_ADDRESS__)
    // A sanitizer build keeps freed memory in quarantine and shadows all of it: its size says nothing here.
    EXPECT_LT(result.peakKb, memoryLimitKb);
#endif
    EXPECT_LT(result.largestIndex, indexLimitBytes) << result.largestIndexName;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, AtspiPeerDesktopTest,
    testing::Values(control, Mode{"Cycle", "cycle", false}, Mode{"Wide", "wide", false},
                    Mode{"HugeText", "huge-text", false}, Mode{"Silent", "silent", false},
                    Mode{"Late", "late", false}, Mode{"WrongSignature", "wrong-signature", false},
                    Mode{"Deep", "deep", false}, Mode{"Hung", "control", true}, Mode{"Slow", "slow", false}),
    [](const testing::TestParamInfo<Mode>& info) { return std::string(info.param.name); });

} // namespace
} // namespace pellam::test
