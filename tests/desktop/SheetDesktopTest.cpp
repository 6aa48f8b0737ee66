// The program as a user meets it: the fixture app in front, pellam running in the tray, and the trigger
// key pressed on the virtual desktop's keyboard.
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/CommandOutput.h"
#include "support/FixtureProcess.h"
#include "support/PellamProcess.h"
#include "support/TempDir.h"
#include "support/TrayIcons.h"
#include "support/WaitFor.h"
#include "support/WindowGeometry.h"
#include "support/Xdotool.h"

namespace pellam::test {
namespace {

using namespace std::chrono_literals;

// Mean and maximum brightness (0..1) of a screen region, from a screenshot of the whole screen.
std::pair<double, double> brightness(const WindowGeometry& g, const std::filesystem::path& shot) {
    const std::string crop = std::to_string(g.width) + "x" + std::to_string(g.height) + "+" +
                             std::to_string(g.x) + "+" + std::to_string(g.y);
    const auto out =
        runCommand("import -window root " + shot.string() + " && convert " + shot.string() + " -crop " +
                   crop + " -colorspace Gray -format '%[fx:mean] %[fx:maxima]' info:");
    if (!out || out->status != 0) {
        return {-1, -1};
    }
    double mean = -1, maximum = -1;
    std::istringstream(out->output) >> mean >> maximum;
    return {mean, maximum};
}

class SheetDesktopTest : public testing::Test {
protected:
    void SetUp() override {
        const std::string title = "Sheet fixture " + std::to_string(::getpid());
        app = FixtureProcess::launch("full.json", "", title);
        ASSERT_TRUE(app);
        fixtureWindow = trimmed(
            runCommand("xdotool search --onlyvisible --pid " + std::to_string(app->pid()) + " | head -n1")
                ->output);
        ASSERT_FALSE(fixtureWindow.empty());
        xdotool("windowactivate --sync " + fixtureWindow);
    }

    // Starts the program and waits until it has read the fixture's menus.
    void startPellam(const std::map<std::string, std::string>& settings = {}) {
        pellam = PellamProcess::launch(home.path(), settings);
        ASSERT_TRUE(pellam);
        ASSERT_TRUE(pellam->waitForLog("Pellam running")) << pellam->log();
        ASSERT_TRUE(pellam->waitForLog("shortcuts from")) << pellam->log();
        xdotool("windowactivate --sync " + fixtureWindow);
    }

    void TearDown() override { std::system("xdotool keyup ctrl keyup shift"); }

    TempDir home;
    std::optional<FixtureProcess> app;
    std::string fixtureWindow;
    std::optional<PellamProcess> pellam;
};

TEST_F(SheetDesktopTest, HoldingTheTriggerShowsTheSheetWithoutTakingFocusAndReleasingHidesIt) {
    startPellam();
    const auto before = WindowGeometry::of(fixtureWindow);
    ASSERT_TRUE(before);
    EXPECT_FALSE(pellam->visibleSheet());

    xdotool("keydown ctrl");
    std::optional<std::string> sheet;
    ASSERT_TRUE(waitFor([&] { return (sheet = pellam->visibleSheet()).has_value(); }, 3s)) << pellam->log();
    EXPECT_EQ(trimmed(runCommand("xdotool getactivewindow")->output), fixtureWindow)
        << "the sheet took focus";

    // The sheet is dark with light text, over a light window.
    const auto g = WindowGeometry::of(*sheet);
    ASSERT_TRUE(g);
    const WindowGeometry inner{g->x + 30, g->y + 30, g->width - 60, g->height - 60};
    const auto [mean, maximum] = brightness(inner, home / "shown.png");
    EXPECT_LT(mean, 0.35);
    EXPECT_GT(maximum, 0.8);

    // Clicks pass through: the pointer over the sheet is over the window below it.
    xdotool("mousemove " + std::to_string(g->x + g->width / 2) + " " + std::to_string(g->y + g->height / 2));
    const auto under = runCommand("xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p'");
    ASSERT_TRUE(under);
    ASSERT_FALSE(trimmed(under->output).empty());
    EXPECT_NE(trimmed(under->output), *sheet);

    xdotool("keyup ctrl");
    EXPECT_TRUE(waitFor([&] { return !pellam->visibleSheet(); }, 2s));
}

TEST_F(SheetDesktopTest, AnyKeyPressedDuringTheHoldShowsNothing) {
    startPellam();
    // An ordinary shortcut, and keys a Mac keyboard lacks.
    for (const char* key : {"c", "Print", "Pause", "XF86AudioPlay"}) {
        xdotool(std::string("keydown ctrl key ") + key);
        std::this_thread::sleep_for(700ms);
        EXPECT_FALSE(pellam->visibleSheet()) << key;
        xdotool("keyup ctrl");
        std::this_thread::sleep_for(300ms);
        EXPECT_FALSE(pellam->visibleSheet()) << key;
    }
}

// Ctrl with the wheel zooms, Ctrl with the right button opens a menu: neither asks for the sheet, however
// long Ctrl stays down, and either hides a sheet already up.
TEST_F(SheetDesktopTest, TheWheelOrAnotherButtonDuringTheHoldShowsNothing) {
    startPellam();
    xdotool("mousemove --window " + fixtureWindow + " 120 120");
    for (const char* button : {"4", "5", "6", "7", "3"}) {
        xdotool(std::string("keydown ctrl click ") + button);
        std::this_thread::sleep_for(600ms);
        EXPECT_FALSE(pellam->visibleSheet()) << "button " << button;
        xdotool("keyup ctrl");
        // The right button's menu, if the window has one.
        xdotool("key Escape");
    }
    xdotool("keydown ctrl");
    ASSERT_TRUE(waitFor([&] { return pellam->visibleSheet().has_value(); }, 3s)) << pellam->log();
    xdotool("click 5");
    EXPECT_TRUE(waitFor([&] { return !pellam->visibleSheet(); }, 2s));
    xdotool("keyup ctrl");
}

// Key codes of the physical keys: Caps Lock 66, left Control 37.
TEST_F(SheetDesktopTest, TheTriggerIsTheModifierWhicheverKeyMakesIt) {
    startPellam();
    struct Restore {
        ~Restore() { std::system("setxkbmap -option ''"); }
    } restore;

    ASSERT_EQ(std::system("setxkbmap -option '' -option ctrl:nocaps"), 0);
    xdotool("keydown 66");
    EXPECT_TRUE(waitFor([&] { return pellam->visibleSheet().has_value(); }, 3s)) << pellam->log();
    xdotool("keyup 66");
    EXPECT_TRUE(waitFor([&] { return !pellam->visibleSheet(); }, 2s));

    ASSERT_EQ(std::system("setxkbmap -option '' -option ctrl:swapcaps"), 0);
    xdotool("keydown 37");
    std::this_thread::sleep_for(700ms);
    EXPECT_FALSE(pellam->visibleSheet()) << "the physical Control key is Caps Lock now";
    xdotool("keyup 37 key 37"); // Caps Lock off again
}

TEST_F(SheetDesktopTest, DoubleTapModeShowsOnlyAfterATapAndAHold) {
    startPellam({{"triggerMode", "doubleTap"}});
    xdotool("keydown ctrl");
    std::this_thread::sleep_for(700ms);
    EXPECT_FALSE(pellam->visibleSheet()) << "a plain hold must not show the sheet in this mode";
    xdotool("keyup ctrl");
    std::this_thread::sleep_for(500ms);

    xdotool("key ctrl keydown ctrl");
    EXPECT_TRUE(waitFor([&] { return pellam->visibleSheet().has_value(); }, 3s)) << pellam->log();
    xdotool("keyup ctrl");
    EXPECT_TRUE(waitFor([&] { return !pellam->visibleSheet(); }, 2s));
}

TEST_F(SheetDesktopTest, TheTrayIconIsDockedAndATerminationSignalQuitsCleanly) {
    startPellam();
    EXPECT_TRUE(waitFor([&] { return !dockedWindows(pellam->pid()).empty(); }, 3s));

    EXPECT_EQ(pellam->terminate(SIGTERM), 0);
}

TEST_F(SheetDesktopTest, PreviewWritesOnePictureAndOneLinePerApplication) {
    TempDir out;
    const auto result = runCommand("XDG_CONFIG_HOME=" + (home / "config").string() +
                                   " " PELLAM_BINARY " --preview --all " + out.path().string());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 0) << result->output;
    EXPECT_THAT(result->output,
                testing::StartsWith("APP                       CUTS  ROWS  SCRAPE   COLS  NOTES\n"));
    std::vector<std::filesystem::path> pictures;
    for (const auto& entry : std::filesystem::directory_iterator(out.path())) {
        pictures.push_back(entry.path());
    }
    ASSERT_FALSE(pictures.empty());
    for (const auto& picture : pictures) {
        EXPECT_EQ(picture.extension(), ".png");
        const auto size = runCommand("identify -format '%w %h' " + picture.string());
        ASSERT_TRUE(size);
        long width = 0, height = 0;
        std::istringstream(size->output) >> width >> height;
        EXPECT_GT(width, 200) << picture;
        EXPECT_GT(height, 100) << picture;
    }
}

} // namespace
} // namespace pellam::test
