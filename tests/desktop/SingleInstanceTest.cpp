// One tray Pellam per desktop session: a second start hands over to the running one and ends (help or a
// mistyped option hands nothing over), and a start right after the running one has ended takes its place.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/linux/AtspiAccessibility.h"
#include "support/CommandOutput.h"
#include "support/FixtureProcess.h"
#include "support/MenuPicks.h"
#include "support/PellamProcess.h"
#include "support/TempDir.h"
#include "support/TrayIcons.h"
#include "support/WaitFor.h"
#include "support/WindowGeometry.h"
#include "support/Xdotool.h"

namespace pellam::test {
namespace {

using namespace std::chrono_literals;

class SingleInstanceTest : public testing::Test {
protected:
    // The program started again beside the running one, with the same home, as the session's autostart or
    // a user would; waited for to its end (timeout ends a start that runs on, with status 124).
    CommandOutput startAgain(const std::string& arguments = "") const {
        const auto out = runCommand(
            "XDG_CONFIG_HOME=" + (home / "config").string() + " XDG_DATA_HOME=" + (home / "data").string() +
            " PELLAM_LOG=stderr timeout 30 '" PELLAM_BINARY "' " + arguments + " 2>&1");
        return out.value_or(CommandOutput{});
    }

    // The program's visible windows named Pellam larger than a tray icon: its settings window.
    static std::optional<std::string> settingsWindow(pid_t pellam) {
        const auto out = runCommand("xdotool search --onlyvisible --pid " + std::to_string(pellam) +
                                    " --name '^Pellam$' 2>/dev/null");
        std::istringstream ids(out ? out->output : "");
        for (std::string id; std::getline(ids, id);) {
            if (const auto g = WindowGeometry::of(id); g && g->width > 150 && g->height > 100) {
                return id;
            }
        }
        return std::nullopt;
    }

    TempDir home;
    platform::AtspiAccessibility ax;
};

TEST_F(SingleInstanceTest, ASecondStartShowsTheRunningOnesSettingsAndEndsWithoutTouchingItsLog) {
    auto app = FixtureProcess::launch("full.json", "", "Instance fixture " + std::to_string(::getpid()));
    ASSERT_TRUE(app);
    const auto window =
        trimmed(runCommand("xdotool search --onlyvisible --pid " + std::to_string(app->pid()) + " | head -n1")
                    ->output);
    ASSERT_FALSE(window.empty());
    xdotool("windowactivate --sync " + window);
    auto running = PellamProcess::launch(home.path());
    ASSERT_TRUE(running);
    ASSERT_TRUE(running->waitForLog("Pellam running")) << running->log();
    ASSERT_TRUE(running->waitForLog("shortcuts from")) << running->log();
    ASSERT_FALSE(settingsWindow(running->pid()));

    // Help, or a mistyped option, on a desktop with Pellam running: printed, and nothing handed over.
    for (const auto& [arguments, status, printed] :
         {std::tuple{"--help", 0, "Usage: pellam"},
          std::tuple{"--preveiw", 2, "unknown option '--preveiw'"}}) {
        const CommandOutput out = startAgain(arguments);
        EXPECT_EQ(out.status, status) << arguments << ": " << out.output;
        EXPECT_NE(out.output.find(printed), std::string::npos) << arguments << ": " << out.output;
    }
    std::this_thread::sleep_for(1s); // what a handed-over start would have shown by now
    ASSERT_FALSE(settingsWindow(running->pid())) << running->log();

    const CommandOutput second = startAgain();
    EXPECT_EQ(second.status, 0) << second.output;
    EXPECT_TRUE(waitFor([&] { return settingsWindow(running->pid()).has_value(); }, 5s)) << running->log();
    EXPECT_EQ(dockedWindows(running->pid()).size(), 1u);

    // What the running one records after the second start is all in its log when it quits: the second
    // start neither read the log nor wrote it back over the running one's.
    xdotool("windowactivate --sync " + window);
    ASSERT_NO_FATAL_FAILURE(MenuPicks(ax, app->pid()).slowPick("File", "Save"));
    std::this_thread::sleep_for(500ms);
    ASSERT_EQ(running->terminate(SIGTERM), 0);
    std::ifstream file(home / "data" / "Pellam" / "usage.json");
    const auto usage = nlohmann::json::parse(file, nullptr, false);
    ASSERT_TRUE(usage.is_object() && usage["events"].is_array()) << usage.dump();
    ASSERT_EQ(usage["events"].size(), 1u) << usage.dump();
    EXPECT_EQ(usage["events"][0]["title"], "Save");
}

TEST_F(SingleInstanceTest, ASecondStartThatGetsNoAnswerSaysSoAndFails) {
    auto hung = PellamProcess::launch(home.path());
    ASSERT_TRUE(hung);
    ASSERT_TRUE(hung->waitForLog("Pellam running")) << hung->log();
    ASSERT_EQ(::kill(hung->pid(), SIGSTOP), 0);
    const CommandOutput second = startAgain();
    ::kill(hung->pid(), SIGCONT);
    EXPECT_EQ(second.status, 1) << second.output;
    EXPECT_NE(second.output.find("Pellam is running already but did not answer"), std::string::npos)
        << second.output;
}

TEST_F(SingleInstanceTest, AStartRightAfterTheRunningOneEndedRunsInItsPlace) {
    for (const int signal : {SIGTERM, SIGKILL}) {
        auto ended = PellamProcess::launch(home.path());
        ASSERT_TRUE(ended);
        ASSERT_TRUE(ended->waitForLog("Pellam running")) << ended->log();
        ASSERT_TRUE(ended->terminate(signal)) << signal;

        auto next = PellamProcess::launch(home.path());
        ASSERT_TRUE(next);
        EXPECT_TRUE(next->waitForLog("Pellam running")) << signal << ": " << next->log();
        EXPECT_TRUE(waitFor([&] { return dockedWindows(next->pid()).size() == 1; }, 5s)) << signal;
    }
}

} // namespace
} // namespace pellam::test
