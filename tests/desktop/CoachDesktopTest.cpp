// The coach as a user meets it: real clicks on the menus of the GTK and Qt fixture apps and of geany, with
// pellam running in the tray; what it records in its files, the toasts it shows next to the pointer and
// what a screen reader hears of them.
#include <signal.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "AXElement.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/XkbKeyboardLayout.h"
#include "support/AnnouncementListener.h"
#include "support/CommandOutput.h"
#include "support/DesktopApp.h"
#include "support/FixtureProcess.h"
#include "support/KeyboardGroup.h"
#include "support/LaunchedApp.h"
#include "support/MenuBarTitles.h"
#include "support/MenuPicks.h"
#include "support/PellamProcess.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"
#include "support/WindowGeometry.h"
#include "support/Xdotool.h"

namespace pellam::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// The coach's threshold between a hesitant pick and one that needs no teaching.
constexpr double quickPick = 0.45;

// A point on screen, as xdotool and the accessibility backend give it.
using Spot = platform::AXPoint;

std::optional<Spot> pointer() {
    const auto out = runCommand("xdotool getmouselocation --shell");
    long x = 0;
    long y = 0;
    if (!out || std::sscanf(out->output.c_str(), "X=%ld\nY=%ld", &x, &y) != 2) {
        return std::nullopt;
    }
    return Spot{double(x), double(y)};
}

// How far the point lies outside the rectangle, along each axis.
double gapX(const WindowGeometry& g, Spot p) {
    return std::max({g.x - p.x, p.x - double(g.x + g.width), 0.0});
}
double gapY(const WindowGeometry& g, Spot p) {
    return std::max({g.y - p.y, p.y - double(g.y + g.height), 0.0});
}

struct UsageFile {
    std::vector<json> events;
    std::vector<std::string> learned;
};

std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::optional<UsageFile> readUsage(const std::filesystem::path& file) {
    const json parsed = json::parse(contentsOf(file), nullptr, false);
    if (!parsed.is_object() || !parsed["events"].is_array() || !parsed["learned"].is_array()) {
        return std::nullopt;
    }
    UsageFile usage;
    for (const auto& event : parsed["events"]) {
        usage.events.push_back(event);
    }
    for (const auto& identity : parsed["learned"]) {
        usage.learned.push_back(identity.get<std::string>());
    }
    return usage;
}

// The application under test: the fixture apps, or geany (GTK 3 from Debian) with a home of its own.
enum class Kind { gtkFixture, qtFixture, geany };

struct Target {
    Kind kind;
    std::unique_ptr<TempDir> home; // before the process, so that the application ends before its home goes
    LaunchedApp process;
    std::string window;
};

// `options`: more of the fixture app's command line.
std::optional<Target> launch(Kind kind, const std::vector<std::string>& options = {}) {
    Target target{kind, nullptr, {}, {}};
    const std::string title = "Coach fixture " + std::to_string(::getpid());
    if (kind == Kind::geany) {
        target.home = std::make_unique<TempDir>();
        auto app = DesktopApp::launch({"/usr/bin/geany", "-i", "-s", "-c", (*target.home / "geany").string()},
                                      target.home->path());
        if (!app) {
            return std::nullopt;
        }
        target.process = LaunchedApp(std::move(*app));
    } else {
        auto app = FixtureProcess::launch(kind == Kind::qtFixture ? FixtureProcess::Toolkit::Qt
                                                                  : FixtureProcess::Toolkit::Gtk,
                                          "full.json", "", title, 20s, options);
        if (!app) {
            return std::nullopt;
        }
        target.process = LaunchedApp(std::move(*app));
    }
    const std::string search = "xdotool search --onlyvisible --pid " + std::to_string(target.process.pid()) +
                               (kind == Kind::geany ? " --name Geany" : "") + " | head -n1";
    waitFor([&] { return !(target.window = trimmed(runCommand(search)->output)).empty(); }, 30s);
    if (target.window.empty()) {
        return std::nullopt;
    }
    return target;
}

struct Lesson {
    const char* name;
    Kind kind;
    const char* menu;
    const char* item;
    const char* shortcut;     // as xdotool presses it
    const char* announcement; // as a screen reader says it
};

// The lessons run as parameters of the suite; its other tests take none.
class CoachDesktopTest : public testing::TestWithParam<Lesson> {
protected:
    void SetUp() override {
        ASSERT_TRUE(waitFor([&] { return ax.listening(); }, 5s));
        ASSERT_TRUE(listener.ready()) << listener.heard();
    }

    void TearDown() override {
        // Closes a menu left open by a failed step; releases what a failed step may have held.
        std::system("xdotool mouseup 1 keyup ctrl");
        if (app) {
            std::system(("xdotool windowactivate --sync " + app->window + " key Escape").c_str());
        }
    }

    void start(Kind kind, const std::vector<std::string>& options = {}) {
        app = launch(kind, options);
        ASSERT_TRUE(app) << "the application did not start";
        xdotool("windowactivate --sync " + app->window);
        // Wait until the application's menus are on the bus (geany builds them after its window).
        ASSERT_TRUE(waitFor([&] { return menuTitle("Edit").has_value(); }, 30s));
    }

    void startPellam() {
        pellam = PellamProcess::launch(home.path());
        ASSERT_TRUE(pellam);
        ASSERT_TRUE(pellam->waitForLog("Pellam running")) << pellam->log();
        ASSERT_TRUE(pellam->waitForLog("shortcuts from", 30s)) << pellam->log();
        xdotool("windowactivate --sync " + app->window);
    }

    std::optional<AXElement> menuTitle(const std::string& menu) { return picks().menuTitle(menu); }
    std::optional<Spot> itemSpot(const AXElement& title, const std::string& item) {
        return picks().itemSpot(title, item);
    }
    void slowPick(const std::string& menu, const std::string& item) { picks().slowPick(menu, item); }
    MenuPicks picks() { return MenuPicks(ax, app->process.pid()); }

    // Where the menu's title and the item are, found before pellam runs, so that this look at the menu is
    // not a pick.
    void locate(const std::string& menu, const std::string& item, Spot& titleSpot, Spot& itemSpot_) {
        const auto title = menuTitle(menu);
        ASSERT_TRUE(title) << menu;
        const auto at = centre(*title);
        ASSERT_TRUE(at) << menu;
        titleSpot = *at;
        xdotool(moveTo(titleSpot) + " click 1");
        const auto spot = itemSpot(*title, item);
        xdotool("key Escape");
        ASSERT_TRUE(spot) << "no " << item << " in the open " << menu << " menu";
        itemSpot_ = *spot;
    }

    std::optional<WindowGeometry> toast() const { return pellam->visibleToast(); }

    std::filesystem::path usageFile() const { return home / "data" / "Pellam" / "usage.json"; }

    // Ends pellam, which saves its usage log, and reads the log.
    std::optional<UsageFile> endAndReadUsage() {
        EXPECT_EQ(pellam->terminate(SIGTERM), 0);
        return readUsage(usageFile());
    }

    TempDir home;
    platform::AtspiAccessibility ax;
    AnnouncementListener listener;
    std::optional<Target> app;
    std::optional<PellamProcess> pellam;
};

// Three slow picks in a week teach the shortcut; pressing it then graduates the command.
TEST_P(CoachDesktopTest, ThreeSlowPicksTeachTheShortcutAndUsingItGraduates) {
    const Lesson& lesson = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(lesson.kind));
    ASSERT_NO_FATAL_FAILURE(startPellam());

    for (int pick = 0; pick < 3; ++pick) {
        ASSERT_NO_FATAL_FAILURE(slowPick(lesson.menu, lesson.item));
    }
    // The teaching toast, next to the pointer, and heard once.
    std::optional<WindowGeometry> shown;
    ASSERT_TRUE(waitFor([&] { return (shown = toast()).has_value(); }, 5s)) << pellam->log();
    const auto at = pointer();
    ASSERT_TRUE(at);
    EXPECT_LE(gapX(*shown, *at), 40) << "toast at x " << shown->x << ", pointer at x " << at->x;
    EXPECT_LE(gapY(*shown, *at), 40) << "toast at y " << shown->y << ", pointer at y " << at->y;
    EXPECT_EQ(trimmed(runCommand("xdotool getactivewindow")->output), app->window) << "the toast took focus";
    EXPECT_TRUE(waitFor([&] { return listener.count(pellam->pid(), lesson.announcement) == 1; }, 5s))
        << listener.heard();

    // Any key hides it.
    xdotool("key Escape");
    EXPECT_TRUE(waitFor([&] { return !toast(); }, 3s));

    // The shortcut graduates the command: the graduation toast, heard too, which leaves by itself.
    xdotool(std::string("key ") + lesson.shortcut);
    EXPECT_TRUE(waitFor([&] { return toast().has_value(); }, 5s)) << pellam->log();
    EXPECT_TRUE(waitFor([&] { return listener.count(pellam->pid(), lesson.announcement) == 2; }, 5s))
        << listener.heard();
    EXPECT_TRUE(waitFor([&] { return !toast(); }, 8s)) << "the graduation toast stayed";

    const auto usage = endAndReadUsage();
    ASSERT_TRUE(usage) << contentsOf(usageFile());
    ASSERT_EQ(usage->events.size(), 3u) << contentsOf(usageFile());
    for (const auto& event : usage->events) {
        EXPECT_EQ(event["title"], lesson.item);
        EXPECT_EQ(event["command"], usage->events[0]["command"]);
        EXPECT_GE(event["elapsed"].get<double>(), 0.5) << "the pick counts from the click on the title";
    }
    const std::string identity = usage->events[0]["bundleID"].get<std::string>() + "\x01" +
                                 usage->events[0]["command"].get<std::string>();
    EXPECT_EQ(usage->learned, std::vector<std::string>{identity});
}

INSTANTIATE_TEST_SUITE_P(
    Applications, CoachDesktopTest,
    testing::Values(
        Lesson{"GtkFixture", Kind::gtkFixture, "File", "Save", "ctrl+s", "Save. Shortcut: Control S"},
        Lesson{"QtFixture", Kind::qtFixture, "File", "Save", "ctrl+s", "Save. Shortcut: Control S"},
        Lesson{"Geany", Kind::geany, "Edit", "Select All", "ctrl+a", "Select All. Shortcut: Control A"}),
    [](const testing::TestParamInfo<Lesson>& info) { return std::string(info.param.name); });

// A press on the title, a drag to the item and a quick release: a user who knows the menu. Recorded, with
// the press as its time, and never taught.
TEST_F(CoachDesktopTest, QuickDragPicksAreRecordedButNeverTaught) {
    ASSERT_NO_FATAL_FAILURE(start(Kind::gtkFixture));
    // Where Copy is, found before pellam runs, so that this look at the menu is not a pick.
    const auto title = menuTitle("Edit");
    ASSERT_TRUE(title);
    const auto titleSpot = centre(*title);
    ASSERT_TRUE(titleSpot);
    xdotool(moveTo(*titleSpot) + " click 1");
    const auto spot = itemSpot(*title, "Copy");
    xdotool("key Escape");
    ASSERT_TRUE(spot);
    ASSERT_NO_FATAL_FAILURE(startPellam());

    for (int pick = 0; pick < 3; ++pick) {
        xdotool(moveTo(*titleSpot) + " mousedown 1 sleep 0.2 " + moveTo(*spot) + " sleep 0.1 mouseup 1");
        std::this_thread::sleep_for(700ms);
    }
    EXPECT_FALSE(waitFor([&] { return toast().has_value(); }, 1500ms)) << "a quick pick was taught";
    EXPECT_EQ(listener.count(pellam->pid(), "Copy. Shortcut: Control C"), 0) << listener.heard();

    const auto usage = endAndReadUsage();
    ASSERT_TRUE(usage) << contentsOf(usageFile());
    ASSERT_EQ(usage->events.size(), 3u) << contentsOf(usageFile());
    for (const auto& event : usage->events) {
        EXPECT_EQ(event["title"], "Copy");
        EXPECT_LT(event["elapsed"].get<double>(), quickPick);
    }
    EXPECT_TRUE(usage->learned.empty());
}

// A Russian user types with Russian active all day; Ctrl with the key of C is Copy to the toolkits, and
// so it counts.
TEST_F(CoachDesktopTest, AShortcutPressedWithARussianLayoutActiveCountsAsLearned) {
    ASSERT_NO_FATAL_FAILURE(start(Kind::gtkFixture));
    ASSERT_NO_FATAL_FAILURE(startPellam());
    struct Restore {
        ~Restore() { std::system("setxkbmap -layout us"); }
    } restore;
    ASSERT_EQ(std::system("setxkbmap -layout us,ru"), 0);
    ASSERT_TRUE(KeyboardGroup::lock(1));
    // The slash key gives the Russian layout's period: Russian is active.
    platform::XkbKeyboardLayout layout;
    ASSERT_TRUE(waitFor([&] { return layout.text(44) == "."; }, 2s));

    // Control and the key of C, by their X key codes.
    ASSERT_TRUE(KeyboardGroup::press({{37, true}, {54, true}, {54, false}, {37, false}}));
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(KeyboardGroup::current(), 1);
    const auto usage = endAndReadUsage();
    ASSERT_TRUE(usage) << contentsOf(usageFile());
    ASSERT_EQ(usage->learned.size(), 1u) << contentsOf(usageFile());
    std::string learned = usage->learned[0];
    std::transform(learned.begin(), learned.end(), learned.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    EXPECT_NE(learned.find("copy"), std::string::npos) << usage->learned[0];
}

// A double click on a menu item picks it once: the second click lands where the closed menu was.
TEST_P(CoachDesktopTest, ADoubleClickOnAMenuItemIsOnePick) {
    const Lesson& lesson = GetParam();
    if (lesson.kind == Kind::geany) {
        GTEST_SKIP() << "the fixture apps show how each toolkit marks a clicked item";
    }
    ASSERT_NO_FATAL_FAILURE(start(lesson.kind));
    Spot titleSpot;
    Spot spot;
    ASSERT_NO_FATAL_FAILURE(locate(lesson.menu, lesson.item, titleSpot, spot));
    ASSERT_NO_FATAL_FAILURE(startPellam());

    xdotool(moveTo(titleSpot) + " click 1");
    std::this_thread::sleep_for(500ms);
    xdotool(moveTo(spot) + " sleep 0.4 click --repeat 2 --delay 250 1");
    std::this_thread::sleep_for(700ms);

    const auto usage = endAndReadUsage();
    ASSERT_TRUE(usage) << contentsOf(usageFile());
    ASSERT_EQ(usage->events.size(), 1u) << contentsOf(usageFile());
    EXPECT_EQ(usage->events[0]["title"], lesson.item);
}

// An application slow to say where its elements are (each answer keeps its main loop busy for a tenth of a
// second): a hit test on a menu title, which asks it level by level, lasts about as long as a whole quick
// pick. The clicks wait in order behind it, and each pick is recorded once. A title whose hit test outlasts
// its timeout is dropped as any is; only the picks' times show it.
TEST_F(CoachDesktopTest, PicksWaitingBehindSlowHitTestsAreAllRecorded) {
    ASSERT_NO_FATAL_FAILURE(start(Kind::gtkFixture, {"--slow-hit-tests", "100"}));
    Spot titleSpot;
    Spot spot;
    ASSERT_NO_FATAL_FAILURE(locate("File", "Save", titleSpot, spot));
    ASSERT_NO_FATAL_FAILURE(startPellam());

    for (int pick = 0; pick < 3; ++pick) {
        xdotool(moveTo(titleSpot) + " click 1 sleep 0.3 " + moveTo(spot) + " sleep 0.35 click 1 sleep 0.1");
    }
    std::this_thread::sleep_for(3s);

    const auto usage = endAndReadUsage();
    ASSERT_TRUE(usage) << contentsOf(usageFile()) << pellam->log();
    ASSERT_EQ(usage->events.size(), 3u) << contentsOf(usageFile()) << pellam->log();
    for (const auto& event : usage->events) {
        EXPECT_EQ(event["title"], "Save");
    }
}

// What the user types and clicks outside menu commands stays with the application.
TEST_F(CoachDesktopTest, TypedTextAndOtherClicksNeverReachPellamsFiles) {
    ASSERT_NO_FATAL_FAILURE(start(Kind::geany));
    ASSERT_NO_FATAL_FAILURE(startPellam());
    const std::string word = "quillwort" + std::to_string(::getpid());

    const auto frame = WindowGeometry::of(app->window);
    ASSERT_TRUE(frame);
    const Spot body{double(frame->x + frame->width / 2), double(frame->y + frame->height / 2)};
    const Spot titleBar{double(frame->x + frame->width / 2), double(frame->y - 10)};
    xdotool(moveTo(body) + " click 1");
    std::this_thread::sleep_for(300ms);
    xdotool("type --delay 40 '" + word + "'");
    xdotool("key Return");
    xdotool(moveTo(titleBar) + " click 1");
    std::this_thread::sleep_for(300ms);
    xdotool(moveTo(body) + " click 1");
    std::this_thread::sleep_for(300ms);
    xdotool("type --delay 40 '" + word + "'");
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(toast());

    // With nothing recorded there may be no usage log at all.
    const auto usage = endAndReadUsage();
    if (std::filesystem::exists(usageFile())) {
        ASSERT_TRUE(usage) << contentsOf(usageFile());
        EXPECT_TRUE(usage->events.empty()) << contentsOf(usageFile());
    }
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(home / "data" / "Pellam" / "indexes", error)) {
        files.push_back(entry.path());
    }
    EXPECT_FALSE(files.empty()) << "pellam stored no index of geany";
    files.push_back(usageFile());
    for (const auto& file : files) {
        EXPECT_EQ(contentsOf(file).find(word), std::string::npos) << file;
    }
    EXPECT_EQ(pellam->log().find(word), std::string::npos) << pellam->log();
}

} // namespace
} // namespace pellam::test
