// The program in Wayland sessions: Sway and mutter started headless with XWayland, GTK applications as
// Wayland clients, and the keyboard and mouse read from a pipe that speaks the kernel's input records (the
// test machine has no input devices). Each suite runs only in its own session
// (PELLAM_DESKTOP=sway or mutter scripts/desktop-session).
#include <linux/input-event-codes.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "support/CommandOutput.h"
#include "support/FixtureProcess.h"
#include "support/InputDeviceFifo.h"
#include "support/PellamProcess.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"
#include "support/WindowGeometry.h"

namespace pellam::test {
namespace {

using namespace std::chrono_literals;

bool inSession(const char* desktop) {
    const char* current = std::getenv("XDG_CURRENT_DESKTOP");
    const char* type = std::getenv("XDG_SESSION_TYPE");
    return current && type && std::string_view(current) == desktop && std::string_view(type) == "wayland";
}

// Pellam's windows on XWayland: the sheet is larger than a toast, a toast is larger than nothing.
std::optional<WindowGeometry> visibleWindow(pid_t pellam, long minWidth, long minHeight, long maxHeight) {
    const auto out =
        runCommand("xdotool search --onlyvisible --pid " + std::to_string(pellam) + " 2>/dev/null");
    std::istringstream ids(out ? out->output : "");
    for (std::string id; std::getline(ids, id);) {
        if (const auto g = WindowGeometry::of(id);
            g && g->width >= minWidth && g->height >= minHeight && g->height <= maxHeight) {
            return g;
        }
    }
    return std::nullopt;
}

// Mean brightness (0..1) of a region of the compositor's own screenshot: what the user sees, Wayland
// windows and XWayland's together.
double brightness(const WindowGeometry& g, const std::filesystem::path& shot) {
    const std::string region = std::to_string(g.x) + "," + std::to_string(g.y) + " " +
                               std::to_string(g.width) + "x" + std::to_string(g.height);
    const auto out = runCommand("grim -g '" + region + "' " + shot.string() + " && convert " + shot.string() +
                                " -colorspace Gray -format '%[fx:mean]' info:");
    double mean = -1;
    if (out && out->status == 0) {
        std::istringstream(out->output) >> mean;
    }
    return mean;
}

// Two GTK fixture applications as Wayland clients, named by their program names, and pellam reading the
// pipe as its keyboard and mouse, with the given settings.
class WaylandSession : public testing::Test {
protected:
    void launchApps() {
        first = FixtureProcess::launch("full.json", "WaylandEditor", "Wayland editor");
        second = FixtureProcess::launch("geany-like.json", "WaylandGeany", "Wayland geany");
        ASSERT_TRUE(first && second);
    }

    void startPellam(const std::map<std::string, std::string>& settings = {}) {
        ASSERT_TRUE(input.ok());
        const ScopedEnv devices("PELLAM_INPUT_DEVICES", input.path().string());
        pellam = PellamProcess::launch(home.path(), settings);
        ASSERT_TRUE(pellam);
        ASSERT_TRUE(pellam->waitForLog("Pellam running")) << pellam->log();
    }

    std::optional<WindowGeometry> sheet() const { return visibleWindow(pellam->pid(), 300, 200, 100000); }
    std::optional<WindowGeometry> toast() const { return visibleWindow(pellam->pid(), 100, 30, 160); }
    // The sheet that lists nothing, saying the application in front cannot be read.
    std::optional<WindowGeometry> notice() const { return visibleWindow(pellam->pid(), 300, 60, 199); }

    // Holds the key until the sheet shows; false when it never does.
    bool holdForSheet(int key) {
        input.key(key, true);
        const bool shown = waitFor([&] { return sheet().has_value(); }, 5s);
        return shown;
    }

    TempDir home;
    InputDeviceFifo input{home.path() / "input"};
    std::optional<FixtureProcess> first;
    std::optional<FixtureProcess> second;
    std::optional<PellamProcess> pellam;
};

class SwaySession : public WaylandSession {
protected:
    void SetUp() override {
        if (!inSession("sway")) {
            GTEST_SKIP() << "runs in a headless Sway session (PELLAM_DESKTOP=sway)";
        }
        // The user's Sway config makes Caps Lock a Control key; pellam reads it where Sway does.
        std::filesystem::create_directories(home / "config" / "sway");
        std::ofstream(home / "config" / "sway" / "config") << "input type:keyboard {\n"
                                                              "    xkb_options ctrl:nocaps\n}\n";
        ASSERT_NO_FATAL_FAILURE(launchApps());
    }

    // The processes with windows in Sway's tree of outputs, workspaces and windows, the focused one first.
    static std::vector<pid_t> windowPids() {
        const auto out = runCommand("swaymsg -t get_tree");
        const auto tree = nlohmann::json::parse(out ? out->output : "", nullptr, false);
        std::vector<pid_t> pids;
        const std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& node) {
            if (!node.is_object()) {
                return;
            }
            if (node.contains("pid")) {
                const auto pid = node["pid"].get<pid_t>();
                pids.insert(node.value("focused", false) ? pids.begin() : pids.end(), pid);
            }
            for (const char* children : {"nodes", "floating_nodes"}) {
                for (const auto& child : node.value(children, nlohmann::json::array())) {
                    walk(child);
                }
            }
        };
        walk(tree);
        return pids;
    }

    static bool focused(pid_t pid) {
        const auto pids = windowPids();
        return !pids.empty() && pids.front() == pid;
    }

    // Until Sway says the application's window has the focus. Both windows must be there first: a window
    // that maps takes the focus.
    void focus(pid_t pid) {
        ASSERT_TRUE(waitFor(
            [&] {
                const auto pids = windowPids();
                return std::find(pids.begin(), pids.end(), first->pid()) != pids.end() &&
                       std::find(pids.begin(), pids.end(), second->pid()) != pids.end();
            },
            5s));
        const std::string id = std::to_string(pid);
        ASSERT_TRUE(waitFor(
            [&] {
                runCommand("swaymsg '[pid=" + id + "] focus' >/dev/null");
                const auto pids = windowPids();
                return !pids.empty() && pids.front() == pid;
            },
            5s))
            << "sway did not focus " << id;
    }
};

TEST_F(SwaySession, TheSheetOfTheApplicationInFrontShowsInTheMiddleWhileTheTriggerIsHeld) {
    ASSERT_NO_FATAL_FAILURE(focus(first->pid()));
    // Near the pointer, which nobody but the compositor knows here: the middle of the screen.
    ASSERT_NO_FATAL_FAILURE(startPellam({{"sheetPosition", "nearPointer"}}));
    EXPECT_TRUE(pellam->waitForLog("keyboard layout \"us\" from Sway's config")) << pellam->log();
    ASSERT_TRUE(pellam->waitForLog("WaylandEditor: ")) << pellam->log();
    // The keys come through the input helper, pellam's child.
    const auto helpers = runCommand("pgrep -x -P " + std::to_string(pellam->pid()) + " pellam-input");
    EXPECT_TRUE(helpers && !helpers->output.empty()) << "no input helper runs for pellam";

    ASSERT_TRUE(holdForSheet(KEY_CAPSLOCK)) << "Caps Lock is Control in this session\n" << pellam->log();
    const auto shown = sheet();
    ASSERT_TRUE(shown);
    EXPECT_NEAR(shown->x + shown->width / 2, 960, 2);
    // A little above the middle, as sheets are placed everywhere.
    EXPECT_NEAR(shown->y + shown->height / 2, 540 - 0.06 * 1080, 2);
    // The compositor shows it above the application, once it has faded in: dark glass over a light window.
    EXPECT_TRUE(waitFor([&] { return brightness(*shown, home / "sheet.png") < 0.35; }, 2s))
        << "the screen shows no dark sheet where its window is";
    input.key(KEY_CAPSLOCK, false);
    EXPECT_TRUE(waitFor([&] { return !sheet(); }, 3s));

    // Focus moves to the other application: its menus are read and its sheet is the one shown.
    ASSERT_NO_FATAL_FAILURE(focus(second->pid()));
    ASSERT_TRUE(pellam->waitForLog("WaylandGeany: ")) << pellam->log();
    ASSERT_TRUE(holdForSheet(KEY_LEFTCTRL)) << pellam->log();
    input.key(KEY_LEFTCTRL, false);
    EXPECT_TRUE(waitFor([&] { return !sheet(); }, 3s));
    EXPECT_TRUE(pellam->running());
}

// Programs off the accessibility bus send nothing when their window comes to the front. A Wayland window
// nobody names gets the sheet that says so; an X11 one XWayland names is in front with no menus to read,
// so no sheet at all. Neither gets the sheet of the application in front before it.
TEST_F(SwaySession, AWindowOffTheAccessibilityBusNeverShowsAnotherApplicationsSheet) {
    ASSERT_NO_FATAL_FAILURE(focus(first->pid()));
    ASSERT_NO_FATAL_FAILURE(startPellam());
    ASSERT_TRUE(pellam->waitForLog("WaylandEditor: ")) << pellam->log();

    std::optional<FixtureProcess> offTheBus;
    {
        const ScopedEnv bridge("NO_AT_BRIDGE", "1");
        offTheBus = FixtureProcess::launch("full.json", "WaylandUnseen", "Wayland unseen");
    }
    ASSERT_TRUE(offTheBus);
    ASSERT_TRUE(waitFor([&] { return focused(offTheBus->pid()); }, 5s));
    input.key(KEY_LEFTCTRL, true);
    const bool said = waitFor([&] { return notice().has_value(); }, 5s);
    EXPECT_FALSE(sheet()) << "the editor's sheet over another window";
    input.key(KEY_LEFTCTRL, false);
    EXPECT_TRUE(said) << "no sheet says the app in front cannot be read\n" << pellam->log();
    EXPECT_TRUE(waitFor([&] { return !notice(); }, 3s));
    offTheBus->stop();

    // A GTK program on XWayland, also without its bridge: the window manager names it.
    std::optional<FixtureProcess> x11;
    {
        const ScopedEnv bridge("NO_AT_BRIDGE", "1");
        const ScopedEnv backend("GDK_BACKEND", "x11");
        x11 = FixtureProcess::launch("full.json", "PellamX11Unseen", "X11 unseen");
    }
    ASSERT_TRUE(x11);
    ASSERT_TRUE(waitFor([&] { return focused(x11->pid()); }, 5s));
    ASSERT_TRUE(pellam->waitForLog("PellamX11Unseen: ")) << "its menus were never asked for\n"
                                                         << pellam->log();
    input.key(KEY_LEFTCTRL, true);
    const bool anySheet = waitFor([&] { return sheet() || notice(); }, 1500ms);
    input.key(KEY_LEFTCTRL, false);
    EXPECT_FALSE(anySheet) << "XWayland names the window in front, which has no menus to show\n"
                           << pellam->log();
    EXPECT_TRUE(pellam->running());
}

class MutterSession : public WaylandSession {
protected:
    void SetUp() override {
        if (!inSession("GNOME")) {
            GTEST_SKIP() << "runs in a headless mutter session (PELLAM_DESKTOP=mutter)";
        }
    }

    // Typed on a keyboard of mutter's own: the application in front gets them, pellam does not.
    static void keys(const std::string& names) {
        const auto out = runCommand(std::string(PELLAM_SCRIPTS) + "/mutter-keyboard " + names);
        ASSERT_TRUE(out && out->status == 0) << names;
    }
};

TEST_F(MutterSession, TheApplicationInFrontAndItsSheet) {
    ASSERT_NO_FATAL_FAILURE(startPellam());
    // Mutter gives a new window the focus.
    ASSERT_NO_FATAL_FAILURE(launchApps());
    ASSERT_TRUE(pellam->waitForLog("WaylandGeany: ")) << pellam->log();
    ASSERT_TRUE(holdForSheet(KEY_RIGHTCTRL)) << pellam->log();
    input.key(KEY_RIGHTCTRL, false);
    EXPECT_TRUE(waitFor([&] { return !sheet(); }, 3s));
}

TEST_F(MutterSession, MenuItemsPickedWithTheMouseAreCountedAndTaughtAndNothingTypedIsKept) {
    ASSERT_NO_FATAL_FAILURE(startPellam());
    first = FixtureProcess::launch("full.json", "WaylandEditor", "Wayland editor");
    ASSERT_TRUE(first);
    ASSERT_TRUE(pellam->waitForLog("WaylandEditor: ")) << pellam->log();

    // The File menu opened from the keyboard and its first item hovered; clicks without a place count for
    // the item the toolkit marks. Each press is held long enough to be a slow pick. The clicks reach pellam
    // alone, so the menu stays open: the item is marked anew for each, as a menu opened again marks it (a
    // marked item answers one click only).
    keys("F10 Down");
    std::this_thread::sleep_for(700ms);
    for (int pick = 0; pick < 3; ++pick) {
        if (pick > 0) {
            keys("Down Up");
            std::this_thread::sleep_for(500ms);
        }
        input.key(BTN_LEFT, true);
        std::this_thread::sleep_for(1200ms);
        input.key(BTN_LEFT, false);
        std::this_thread::sleep_for(300ms);
    }
    std::optional<WindowGeometry> shown;
    ASSERT_TRUE(waitFor([&] { return (shown = toast()).has_value(); }, 5s)) << pellam->log();
    EXPECT_NEAR(shown->x + shown->width / 2, 960, 2) << "the toast belongs in the middle here";
    keys("Escape Escape");

    // Its shortcut, typed on the same keyboard, graduates the command.
    for (const auto& [key, down] :
         {std::pair{KEY_LEFTCTRL, true}, {KEY_N, true}, {KEY_N, false}, {KEY_LEFTCTRL, false}}) {
        input.key(key, down);
    }
    EXPECT_TRUE(waitFor([&] { return toast().has_value(); }, 5s)) << "no graduation toast\n" << pellam->log();

    // A word typed on the same keyboard is kept nowhere.
    const std::string word = "quillwort";
    for (const int key : {KEY_Q, KEY_U, KEY_I, KEY_L, KEY_L, KEY_W, KEY_O, KEY_R, KEY_T, KEY_ENTER}) {
        input.key(key, true);
        input.key(key, false);
    }
    std::this_thread::sleep_for(300ms);

    EXPECT_EQ(pellam->terminate(SIGTERM), 0);
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path(), error)) {
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string contents((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
            EXPECT_EQ(contents.find(word), std::string::npos) << entry.path();
        }
    }
    std::ifstream file(home / "data" / "Pellam" / "usage.json");
    const auto usage = nlohmann::json::parse(file, nullptr, false);
    ASSERT_TRUE(usage.is_object() && usage["events"].is_array());
    ASSERT_EQ(usage["events"].size(), 3u) << usage.dump();
    for (const auto& event : usage["events"]) {
        EXPECT_EQ(event["bundleID"], "WaylandEditor");
        EXPECT_EQ(event["title"], "New");
    }
    EXPECT_EQ(usage["learned"].size(), 1u) << usage.dump();
}

} // namespace
} // namespace pellam::test
