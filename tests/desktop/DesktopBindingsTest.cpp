// The desktop's own sheet with the desktops' real bindings: GNOME's keybinding lists and settings from
// Debian (mutter, GNOME Shell, GNOME Settings' data) on the X11 virtual desktop, in English and German,
// compared with an independent reader (Python's gettext and GIO, gnome_keybindings.py), and a binding
// changed with gsettings; Sway's configuration in a headless Sway session.
#include <linux/input-event-codes.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "AppIndex.h"
#include "IndexCache.h"
#include "KeyCombo.h"
#include "platform/linux/AtspiKeyBinding.h"
#include "support/CommandOutput.h"
#include "support/InputDeviceFifo.h"
#include "support/PellamProcess.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"
#include "support/Xdotool.h"

namespace pellam::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* desktopID = ":desktop";

bool inSession(const char* type, const char* desktop = nullptr) {
    const char* sessionType = std::getenv("XDG_SESSION_TYPE");
    const char* current = std::getenv("XDG_CURRENT_DESKTOP");
    return sessionType && std::string_view(sessionType) == type &&
           (!desktop || (current && std::string_view(current) == desktop));
}

// "section | title | keys" of every command of the stored index, the keys as the sheet writes them.
std::set<std::string> linesOf(const AppIndex& index) {
    std::set<std::string> lines;
    for (const auto& command : index.commands) {
        lines.insert(command.menu + " | " + command.title + " | " + command.combo.display());
    }
    return lines;
}

std::optional<AppIndex> storedDesktopIndex(const std::filesystem::path& home) {
    IndexCache cache(home / "data" / "Pellam" / "indexes");
    return cache.anyIndex(desktopID);
}

// The index once it is stored (it is logged first).
std::optional<AppIndex> waitForDesktopIndex(const std::filesystem::path& home) {
    std::optional<AppIndex> index;
    waitFor([&] { return (index = storedDesktopIndex(home)).has_value(); }, 5s);
    return index;
}

std::string describe(const std::set<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) {
        out += "  " + line + "\n";
    }
    return out;
}

// The session bus starts dconf's service, which writes the settings of whoever it was started for: here
// the test's folders, so that nothing reaches the settings of the user running the tests. A service an
// earlier test started goes first, ended by the pid the bus gives for it.
class DconfService {
public:
    explicit DconfService(const std::filesystem::path& config) {
        stop();
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runCommand("dbus-update-activation-environment XDG_CONFIG_HOME='" + config.string() +
                   "' XDG_RUNTIME_DIR='" + std::string(runtime ? runtime : "") + "' GSETTINGS_BACKEND=dconf");
    }
    DconfService(const DconfService&) = delete;
    DconfService& operator=(const DconfService&) = delete;
    ~DconfService() { stop(); }

private:
    static std::optional<pid_t> running() {
        const auto out = runCommand("dbus-send --session --print-reply --dest=org.freedesktop.DBus "
                                    "/org/freedesktop/DBus org.freedesktop.DBus.GetConnectionUnixProcessID "
                                    "string:ca.desrt.dconf 2>/dev/null | sed -n 's/.*uint32 //p'");
        if (!out || trimmed(out->output).empty()) {
            return std::nullopt;
        }
        return static_cast<pid_t>(std::stol(trimmed(out->output)));
    }
    static void stop() {
        if (const auto pid = running()) {
            ::kill(*pid, SIGTERM);
            waitFor([] { return !running(); }, 5s);
        }
    }
};

class GnomeDesktopSheet : public testing::Test {
protected:
    void SetUp() override {
        if (!inSession("x11") || !std::filesystem::exists("/usr/share/gnome-control-center/keybindings")) {
            GTEST_SKIP() << "runs on the X11 virtual desktop with GNOME's keybinding lists installed";
        }
        std::filesystem::create_directories(config());
        dconf.emplace(config());
    }
    void TearDown() override { std::system("xdotool keyup ctrl"); }

    std::filesystem::path config() const { return home.path() / "config"; }

    void startPellam(const std::string& language) {
        const ScopedEnv desktop("XDG_CURRENT_DESKTOP", "GNOME");
        const ScopedEnv languages("LANGUAGE", language);
        pellam = PellamProcess::launch(home.path());
        ASSERT_TRUE(pellam);
        ASSERT_TRUE(pellam->waitForLog("Pellam running")) << pellam->log();
        ASSERT_TRUE(pellam->waitForLog("GNOME: ")) << pellam->log();
    }

    // What the independent reader finds, as linesOf writes it: the keys Pellam can show, in its form.
    std::set<std::string> reference(const std::string& language) {
        const auto out =
            runCommand("XDG_CONFIG_HOME='" + config().string() + "' GSETTINGS_BACKEND=dconf " +
                       "/usr/bin/python3 " PELLAM_DESKTOP_SCRIPTS "/gnome_keybindings.py " + language);
        EXPECT_TRUE(out && out->status == 0);
        const auto bindings = nlohmann::json::parse(out ? out->output : "", nullptr, false);
        std::set<std::string> lines;
        for (const auto& binding : bindings) {
            for (const auto& accelerator : binding[2]) {
                const auto key = platform::AtspiKeyBinding::parseAccelerator(accelerator.get<std::string>());
                const auto combo =
                    key ? KeyCombo::make(key->character, key->virtualKey, std::nullopt, key->modifiers)
                        : std::nullopt;
                if (combo) {
                    lines.insert(binding[0].get<std::string>() + " | " + binding[1].get<std::string>() +
                                 " | " + combo->display());
                }
            }
        }
        return lines;
    }

    void gsettingsSet(const std::string& schema, const std::string& key, const std::string& value) {
        const auto out =
            runCommand("XDG_CONFIG_HOME='" + config().string() + "' GSETTINGS_BACKEND=dconf gsettings set " +
                       schema + " " + key + " \"" + value + "\"");
        ASSERT_TRUE(out && out->status == 0) << (out ? out->output : "");
    }

    TempDir home;
    std::optional<DconfService> dconf;
    std::optional<PellamProcess> pellam;
};

TEST_F(GnomeDesktopSheet, ListsGnomeSettingsShortcutsWithNothingInFrontAndFollowsAChangedBinding) {
    ASSERT_NO_FATAL_FAILURE(startPellam("en"));
    const auto index = waitForDesktopIndex(home.path());
    ASSERT_TRUE(index) << pellam->log();
    EXPECT_EQ(index->appName, "GNOME");
    const auto expected = reference("en");
    ASSERT_GT(expected.size(), 40u);
    EXPECT_EQ(linesOf(*index), expected) << "stored:\n"
                                         << describe(linesOf(*index)) << "reference:\n"
                                         << describe(expected);
    EXPECT_TRUE(linesOf(*index).contains("Navigation | Switch to workspace 1 | ⌘↖"));
    EXPECT_TRUE(linesOf(*index).contains("Screenshots | Take a screenshot | ⇧Print"));

    // Nothing is in front on the virtual desktop: holding the trigger shows the desktop's sheet.
    const auto active = runCommand("xdotool getactivewindow 2>/dev/null");
    ASSERT_TRUE(!active || active->status != 0 || trimmed(active->output).empty()) << "a window is in front";
    xdotool("keydown ctrl");
    EXPECT_TRUE(waitFor([&] { return pellam->visibleSheet().has_value(); }, 3s)) << pellam->log();
    xdotool("keyup ctrl");
    EXPECT_TRUE(waitFor([&] { return !pellam->visibleSheet(); }, 3s));

    // The user rebinds a shortcut and adds one of their own in GNOME Settings' store.
    ASSERT_NO_FATAL_FAILURE(
        gsettingsSet("org.gnome.desktop.wm.keybindings", "switch-to-workspace-1", "['<Super><Alt>1']"));
    const std::string custom = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/";
    ASSERT_NO_FATAL_FAILURE(gsettingsSet(
        "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding:" + custom, "name", "Terminal"));
    ASSERT_NO_FATAL_FAILURE(
        gsettingsSet("org.gnome.settings-daemon.plugins.media-keys.custom-keybinding:" + custom, "binding",
                     "<Control><Alt>t"));
    ASSERT_NO_FATAL_FAILURE(gsettingsSet("org.gnome.settings-daemon.plugins.media-keys", "custom-keybindings",
                                         "['" + custom + "']"));
    std::optional<AppIndex> changed;
    EXPECT_TRUE(waitFor(
        [&] {
            changed = storedDesktopIndex(home.path());
            return changed && linesOf(*changed).contains("Navigation | Switch to workspace 1 | ⌥⌘1") &&
                   linesOf(*changed).contains("Custom Shortcuts | Terminal | ⌃⌥T");
        },
        10s))
        << (changed ? describe(linesOf(*changed)) : "nothing stored") << pellam->log();
    EXPECT_FALSE(linesOf(*changed).contains("Navigation | Switch to workspace 1 | ⌘↖"));
    EXPECT_EQ(linesOf(*changed), reference("en"));
    EXPECT_TRUE(pellam->running());
}

TEST_F(GnomeDesktopSheet, SpeaksTheUsersLanguage) {
    ASSERT_NO_FATAL_FAILURE(startPellam("de"));
    const auto index = waitForDesktopIndex(home.path());
    ASSERT_TRUE(index) << pellam->log();
    const auto expected = reference("de");
    EXPECT_EQ(linesOf(*index), expected) << "stored:\n"
                                         << describe(linesOf(*index)) << "reference:\n"
                                         << describe(expected);
    EXPECT_TRUE(linesOf(*index).contains("Navigation | Zur Arbeitsfläche 1 wechseln | ⌘↖"));
    EXPECT_TRUE(linesOf(*index).contains("Fenster | Fenster schließen | ⌥F4"));
}

// Sway's bindings as the user's configuration makes them, with nothing on screen in a headless Sway session.
class SwayDesktopSheet : public testing::Test {
protected:
    void SetUp() override {
        if (!inSession("wayland", "sway")) {
            GTEST_SKIP() << "runs in a headless Sway session (PELLAM_DESKTOP=sway)";
        }
        const auto folder = home.path() / "config" / "sway";
        std::filesystem::create_directories(folder / "config.d");
        std::ofstream(folder / "config") << R"(# The user's own Sway configuration.
set $mod Mod4
set $term foot
set $left h

### Key bindings
#
# Basics:
#
    bindsym $mod+Return exec $term
    bindsym $mod+Shift+q kill
    bindsym $mod+Shift+c reload
    # a mouse button and a key code: nothing Pellam can show
    bindsym --whole-window $mod+button2 kill
    bindcode $mod+38 exec wmenu-run
#
# Moving around:
#
    bindsym $mod+$left focus left
    bindsym $mod+Left focus left

include config.d/*

mode "resize" {
    bindsym Left resize shrink width 10px
    bindsym Escape mode "default"
}
bindsym $mod+r mode "resize"
)";
        std::ofstream(folder / "config.d" / "workspaces") << R"(#
# Workspaces:
#
    bindsym $mod+1 workspace number 1
    bindsym $mod+Shift+1 move container to workspace number 1
)";
        ASSERT_TRUE(input.ok());
    }

    TempDir home;
    InputDeviceFifo input{home.path() / "input"};
    std::optional<PellamProcess> pellam;
};

TEST_F(SwayDesktopSheet, ListsTheBindingsOfTheUsersConfigurationTitledByTheirCommands) {
    const ScopedEnv devices("PELLAM_INPUT_DEVICES", input.path().string());
    pellam = PellamProcess::launch(home.path());
    ASSERT_TRUE(pellam);
    ASSERT_TRUE(pellam->waitForLog("Pellam running")) << pellam->log();
    ASSERT_TRUE(pellam->waitForLog("Sway: ")) << pellam->log();
    const auto index = waitForDesktopIndex(home.path());
    ASSERT_TRUE(index) << pellam->log();
    EXPECT_EQ(index->appName, "Sway");
    const std::set<std::string> expected{
        "Basics | exec foot | ⌘↩",
        "Basics | kill | ⇧⌘Q",
        "Basics | reload | ⇧⌘C",
        "Moving around | focus left | ⌘H",
        "Moving around | focus left | ⌘←",
        "Workspaces | workspace number 1 | ⌘1",
        "Workspaces | move container to workspace number 1 | ⇧⌘1",
        "Moving around | mode \"resize\" | ⌘R",
    };
    EXPECT_EQ(linesOf(*index), expected) << describe(linesOf(*index));

    // Nothing is on screen: holding the trigger shows Sway's sheet.
    input.key(KEY_LEFTCTRL, true);
    EXPECT_TRUE(waitFor([&] { return pellam->visibleSheet().has_value(); }, 5s)) << pellam->log();
    input.key(KEY_LEFTCTRL, false);
    EXPECT_TRUE(waitFor([&] { return !pellam->visibleSheet(); }, 3s));

    // An edit of an included file is read again.
    std::ofstream(home.path() / "config" / "sway" / "config.d" / "workspaces", std::ios::app)
        << "    bindsym $mod+2 workspace number 2\n";
    std::optional<AppIndex> changed;
    EXPECT_TRUE(waitFor(
        [&] {
            changed = storedDesktopIndex(home.path());
            return changed && linesOf(*changed).contains("Workspaces | workspace number 2 | ⌘2");
        },
        5s))
        << (changed ? describe(linesOf(*changed)) : "nothing stored");
    EXPECT_TRUE(pellam->running());
}

} // namespace
} // namespace pellam::test
