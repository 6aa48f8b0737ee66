// A session that ends under Pellam: the X server goes away (a logout that takes it along, a crash) and
// Qt ends the program on the spot, without a way back through its event loop. What the user picked just
// before is in the usage log all the same. Runs in an X desktop of its own, whose server it kills.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/linux/AtspiAccessibility.h"
#include "support/CommandOutput.h"
#include "support/FixtureProcess.h"
#include "support/MenuPicks.h"
#include "support/PellamProcess.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"
#include "support/Xdotool.h"

namespace pellam::test {
namespace {

using namespace std::chrono_literals;

std::size_t eventsIn(const std::filesystem::path& usage) {
    std::ifstream in(usage, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const auto parsed = nlohmann::json::parse(bytes.str(), nullptr, false);
    return parsed.is_object() && parsed["events"].is_array() ? parsed["events"].size() : 0;
}

// The X server of this desktop, as scripts/desktop-session names it.
pid_t xServer() {
    const char* pid = std::getenv("PELLAM_X_SERVER_PID");
    return pid ? static_cast<pid_t>(std::atol(pid)) : -1;
}

TEST(SessionEndTest, APickJustBeforeTheDisplayGoesIsInTheUsageLog) {
    platform::AtspiAccessibility ax;
    TempDir home;
    auto app = FixtureProcess::launch("full.json");
    ASSERT_TRUE(app);
    std::string window;
    ASSERT_TRUE(waitFor(
        [&] {
            window = trimmed(
                runCommand("xdotool search --onlyvisible --pid " + std::to_string(app->pid()) + " | head -n1")
                    ->output);
            return !window.empty();
        },
        20s));
    xdotool("windowactivate --sync " + window);
    const MenuPicks picks(ax, app->pid());
    ASSERT_TRUE(waitFor([&] { return picks.menuTitle("File").has_value(); }, 20s));

    auto pellam = PellamProcess::launch(home.path());
    ASSERT_TRUE(pellam);
    ASSERT_TRUE(pellam->waitForLog("Pellam running")) << pellam->log();
    ASSERT_TRUE(pellam->waitForLog("shortcuts from", 30s)) << pellam->log();
    xdotool("windowactivate --sync " + window);

    // The first picks reach the disk within seconds of happening.
    const auto usage = home / "data" / "Pellam" / "usage.json";
    ASSERT_NO_FATAL_FAILURE(picks.slowPick("File", "Save"));
    ASSERT_NO_FATAL_FAILURE(picks.slowPick("File", "Save"));
    ASSERT_TRUE(waitFor([&] { return eventsIn(usage) == 2; }, 5s)) << pellam->log();

    // The third teaches; the moment its toast shows, the pick is recorded and not yet written.
    ASSERT_NO_FATAL_FAILURE(picks.slowPick("File", "Save"));
    ASSERT_TRUE(waitFor([&] { return pellam->visibleToast().has_value(); }, 5s)) << pellam->log();
    const pid_t server = xServer();
    ASSERT_GT(server, 0);
    ASSERT_EQ(kill(server, SIGKILL), 0);

    // Qt ends the program as soon as it sees the display gone.
    ASSERT_TRUE(waitFor([&] { return !pellam->running(); }, 10s)) << pellam->log();
    EXPECT_EQ(eventsIn(usage), 3u) << pellam->log();
}

} // namespace
} // namespace pellam::test
