// Two 1920×1080 screens side by side (the session of its own that tests/CMakeLists.txt starts with
// PELLAM_DESKTOP_SCREENS): the sheet opens on the screen of the window in front, wherever the pointer is.
#include <algorithm>
#include <chrono>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/linux/EwmhWorkspace.h"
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

constexpr long screenWidth = 1920;

struct Extents {
    long left = 0, right = 0, top = 0, bottom = 0;
};

std::optional<Extents> extentsOf(const std::string& window) {
    const auto out = runCommand("xprop -id " + window + " _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ,");
    Extents e;
    if (!out || !(std::istringstream(out->output) >> e.left >> e.right >> e.top >> e.bottom)) {
        return std::nullopt;
    }
    return e;
}

class MultiScreenTest : public testing::Test {
protected:
    void SetUp() override {
        const auto monitors = runCommand("xrandr --listmonitors | head -n1");
        ASSERT_TRUE(monitors);
        if (trimmed(monitors->output) != "Monitors: 2") {
            GTEST_SKIP() << "needs two monitors (PELLAM_DESKTOP_SCREENS=1920x1080,1920x1080)";
        }
        app = FixtureProcess::launch("full.json", "", "Screens fixture");
        ASSERT_TRUE(app);
        window = trimmed(
            runCommand("xdotool search --onlyvisible --pid " + std::to_string(app->pid()) + " | head -n1")
                ->output);
        ASSERT_FALSE(window.empty());
    }

    // The fixture's window in front at x on the screen of that index, the pointer on the other screen.
    void arrange(int screen) {
        xdotool("windowmove --sync " + window + " " + std::to_string(screen * screenWidth + 300) + " 200");
        xdotool("windowactivate --sync " + window);
        xdotool("mousemove " + std::to_string((1 - screen) * screenWidth + 400) + " 500");
    }

    std::optional<WindowGeometry> sheetWhileHeld() {
        xdotool("keydown ctrl");
        std::optional<std::string> sheet;
        waitFor([&] { return (sheet = pellam->visibleSheet()).has_value(); }, 3s);
        const auto placed = sheet ? WindowGeometry::of(*sheet) : std::nullopt;
        xdotool("keyup ctrl");
        waitFor([&] { return !pellam->visibleSheet(); }, 2s);
        return placed;
    }

    void TearDown() override { std::system("xdotool keyup ctrl"); }

    std::optional<FixtureProcess> app;
    std::string window;
    std::optional<PellamProcess> pellam;
};

TEST_F(MultiScreenTest, TheWorkspaceTellsTheFrameOfTheWindowInFront) {
    arrange(1);
    const auto client = WindowGeometry::of(window);
    const auto extents = extentsOf(window);
    ASSERT_TRUE(client && extents);
    platform::EwmhWorkspace workspace;
    const auto frame = workspace.frontmostWindowFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(*frame,
              (platform::WindowFrame{double(client->x - extents->left), double(client->y - extents->top),
                                     double(client->width + extents->left + extents->right),
                                     double(client->height + extents->top + extents->bottom)}));
}

TEST_F(MultiScreenTest, TheSheetOpensOnTheScreenOfTheWindowInFrontForEveryPosition) {
    for (const char* position : {"center", "nearPointer", "followWindow"}) {
        SCOPED_TRACE(position);
        // A home of its own: with the menus read already, the program would not read them again.
        const TempDir home;
        pellam = PellamProcess::launch(home.path(), {{"sheetPosition", position}});
        ASSERT_TRUE(pellam);
        ASSERT_TRUE(pellam->waitForLog("shortcuts from")) << pellam->log();
        for (const int screen : {1, 0}) {
            SCOPED_TRACE(screen == 1 ? "window on the right" : "window on the left");
            arrange(screen);
            const auto sheet = sheetWhileHeld();
            const auto client = WindowGeometry::of(window);
            ASSERT_TRUE(sheet && client) << pellam->log();
            const double middle = sheet->x + sheet->width / 2.0;
            // Wholly on the window's screen; where the pointer is on the other screen, "Near pointer"
            // centres the sheet as "Center" does.
            EXPECT_GE(sheet->x, screen * screenWidth);
            EXPECT_LE(sheet->x + sheet->width, (screen + 1) * screenWidth);
            // Over the window, kept 20 pixels inside the screen (the sheet is wider than the window).
            const double left = screen * screenWidth + 20 + sheet->width / 2.0;
            const double right = (screen + 1) * screenWidth - 20 - sheet->width / 2.0;
            const double expected = std::string(position) == "followWindow"
                                        ? std::clamp(client->x + client->width / 2.0, left, right)
                                        : screen * screenWidth + screenWidth / 2.0;
            // The window's frame shifts its middle by a few pixels from the client's.
            EXPECT_NEAR(middle, expected, std::string(position) == "followWindow" ? 8 : 1);
        }
        pellam.reset();
    }
}

} // namespace
} // namespace pellam::test
