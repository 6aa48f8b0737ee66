#include "platform/linux/desktop/SwayShortcuts.h"
#include "platform/linux/desktop/SwayConfig.h"
#include "platform/linux/desktop/SwayInclude.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace pellam::platform {
namespace {

const std::filesystem::path fixtures = std::filesystem::path(PELLAM_DESKTOP_FIXTURES) / "sway";

SwayInclude::Environment environment(std::map<std::string, std::string> variables) {
    return [variables = std::move(variables)](const std::string& name) -> std::optional<std::string> {
        const auto found = variables.find(name);
        return found == variables.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
}

SwayConfig parse(std::string_view text, const std::filesystem::path& path = "/nonexistent/sway/config") {
    return SwayConfig::parse(text, path, environment({{"HOME", "/nonexistent/home"}}));
}

AtspiKeyBinding key(const char* accelerator) {
    return *AtspiKeyBinding::parseAccelerator(accelerator);
}

// Group, title and combination of each binding, as one line each.
std::vector<std::string> listed(const SwayConfig& config) {
    std::vector<std::string> out;
    for (const auto& binding : config.bindings()) {
        out.push_back(binding.group + " | " + binding.title + " | " + binding.combo);
    }
    return out;
}

TEST(SwayConfigTest, KeyCombinationsBecomeTheKeysTheyName) {
    struct Case {
        const char* binding;     // what follows "bindsym", before the command
        const char* accelerator; // null when the binding is left out
    };
    const Case cases[] = {
        {"$mod+Return", "<Super>Return"},
        {"$mod+Shift+q", "<Super><Shift>q"},
        // Sway finds a key's name in any case, the lower-case key first.
        {"$mod+Shift+Q", "<Super><Shift>q"},
        {"super+control+return", "<Super><Control>Return"},
        {"Mod1+Tab", "<Alt>Tab"},
        {"Ctrl+Alt+Delete", "<Control><Alt>Delete"},
        {"Control+Shift+Left", "<Control><Shift>Left"},
        {"$mod+minus", "<Super>minus"},
        {"$mod+1", "<Super>1"},
        {"--release $mod+x", "<Super>x"},
        {"--locked --to-code --no-repeat --no-warn --inhibited $mod+l", "<Super>l"},
        {"--input-device=1:1:AT_Translated_Set_2_keyboard Mod4+k", "<Super>k"},
        {"Group2+$mod+a", "<Super>a"},
        {"$mod+Mod4++F5", "<Super>F5"},
        // Modifiers without a name, mouse buttons, chords, modifiers alone and keys without a character.
        {"Mod3+x", nullptr},
        {"Mod2+$mod+x", nullptr},
        {"Mod5+x", nullptr},
        {"Lock+x", nullptr},
        {"button3", nullptr},
        {"$mod+button1", nullptr},
        {"BTN_LEFT", nullptr},
        {"--whole-window $mod+x", nullptr},
        {"--border Mod4+button2", nullptr},
        {"$mod+a+b", nullptr},
        {"Mode_switch+a", nullptr},
        {"Mod4", nullptr},
        {"XF86AudioRaiseVolume", nullptr},
        // What sway refuses.
        {"Group5+x", nullptr},
        {"Group1+Group2+x", nullptr},
        {"$mod+nosuchkey", nullptr},
    };
    for (const auto& c : cases) {
        const auto config = parse(std::string("set $mod Mod4\nbindsym ") + c.binding + " exec program\n");
        if (c.accelerator == nullptr) {
            EXPECT_TRUE(config.bindings().empty()) << c.binding;
            continue;
        }
        ASSERT_EQ(config.bindings().size(), 1u) << c.binding;
        EXPECT_EQ(config.bindings()[0].key, key(c.accelerator)) << c.binding;
        EXPECT_EQ(config.bindings()[0].title, "exec program") << c.binding;
    }
    EXPECT_EQ(parse("bindsym $mod+nosuchkey exec x\n").problemCount(), 1u);
    // A key code names no key without the keymap.
    EXPECT_TRUE(parse("bindcode 36 exec foot\nbindcode Mod4+24 kill\n").bindings().empty());
}

TEST(SwayConfigTest, VariablesResolveLongestNameFirstAsTheyStandWhenSet) {
    const auto config = parse(R"(set $mod Mod4
set $modifier Mod1
set $term foot
set $terminal $term --server
set $menu dmenu_path | dmenu | xargs swaymsg exec --
set $bind bindsym
bindsym $modifier+Return exec $terminal
bindsym $mod+d exec $menu
set $term kitty
bindsym $mod+Return exec $term
bindsym $mod+t exec $terminal
bindsym $mod+p exec echo $$HOME \$term $undefined "quoted   words"
$bind $mod+b exec from-a-variable
)");
    EXPECT_EQ(listed(config), (std::vector<std::string>{
                                  "Sway | exec foot --server | Mod1+Return",
                                  "Sway | exec dmenu_path | dmenu | xargs swaymsg exec -- | Mod4+d",
                                  "Sway | exec kitty | Mod4+Return",
                                  "Sway | exec foot --server | Mod4+t",
                                  R"(Sway | exec echo $HOME \$term $undefined "quoted   words" | Mod4+p)",
                                  "Sway | exec from-a-variable | Mod4+b",
                              }));
    EXPECT_EQ(config.problemCount(), 0u) << config.problem();
}

TEST(SwayConfigTest, ReadsContinuedLinesBlocksAndHeadings) {
    const auto config = parse(R"(set $mod Mod4
bindsym $mod+Return \
    exec foot
# Basics:
bindsym {
    $mod+1 workspace number 1
    # Second:
    $mod+2 workspace number 2
}
bindsym --release

{
    $mod+x kill
}
mode "resize" {
    # Inside a mode:
    bindsym Left resize shrink width 10px
    bindsym $mod+y resize grow width 10px
    bindsym Return mode "default"
}
mode "default" bindsym $mod+m exec in-the-default-mode
mode --pango_markup default {
    bindsym $mod+n exec pango
}
bindsym $mod+r mode "resize"
input * {
    # Keyboard:
    xkb_layout de
}
bar {
    bindsym button1 nop
    colors {
        statusline #ffffff
    }
}
#
# Workspaces:
#
    # Move focused container to workspace
    bindsym $mod+Shift+1 move container to workspace number 1
### Layout stuff
bindsym $mod+f fullscreen
### ====== ###
#:
# A comment ending in a colon is a heading, but not one this long, who would write that much as one:
bindsym $mod+g exec g
)");
    EXPECT_EQ(listed(config), (std::vector<std::string>{
                                  "Sway | exec foot | Mod4+Return",
                                  "Basics | workspace number 1 | Mod4+1",
                                  "Second | workspace number 2 | Mod4+2",
                                  "Second | kill | Mod4+x",
                                  "Second | exec in-the-default-mode | Mod4+m",
                                  "Second | exec pango | Mod4+n",
                                  "Second | mode \"resize\" | Mod4+r",
                                  "Workspaces | move container to workspace number 1 | Mod4+Shift+1",
                                  "Layout stuff | fullscreen | Mod4+f",
                                  "Layout stuff | exec g | Mod4+g",
                              }));
    EXPECT_EQ(config.problemCount(), 0u) << config.problem();
}

TEST(SwayConfigTest, LaterBindingsReplaceEarlierOnesAndUnbindsymRemovesThem) {
    const auto config = parse(R"(set $mod Mod4
bindsym $mod+q kill
bindsym $mod+Return exec foot
bindsym --release $mod+Return exec on-release
bindsym $mod+a exec any-layout
bindsym Group2+$mod+a exec second-layout
# Overrides:
bindsym Mod4+Q exec replaced
unbindsym $mod+Return
unbindsym $mod+z
bindsym $mod+x exec x
bindsym $mod+x nop
bindsym $mod+c exec c
mode "resize" unbindsym $mod+c
)");
    EXPECT_EQ(listed(config), (std::vector<std::string>{
                                  "Sway | exec on-release | Mod4+Return",
                                  "Sway | exec any-layout | Mod4+a",
                                  "Sway | exec second-layout | Group2+Mod4+a",
                                  "Overrides | exec replaced | Mod4+Q",
                                  "Overrides | exec c | Mod4+c",
                              }));
}

TEST(SwayConfigTest, LongCommandsAreCutAtAWord) {
    const auto config =
        parse("bindsym Mod4+Shift+e exec swaynag -t warning -m 'You pressed the exit shortcut. Do you really "
              "want to "
              "exit sway? This will end your Wayland session.' -B 'Yes, exit sway' 'swaymsg exit'\n"
              "bindsym Mod4+w exec notify-send \"line\\none\" ünïcödé\n");
    ASSERT_EQ(config.bindings().size(), 2u);
    EXPECT_EQ(config.bindings()[0].title,
              "exec swaynag -t warning -m 'You pressed the exit shortcut. Do you really want…");
    EXPECT_EQ(config.bindings()[1].title, "exec notify-send \"line one\" ünïcödé");
}

TEST(SwayConfigTest, IncludesRelativeGlobHomeAndEnvironmentPathsOnce) {
    const auto folder = fixtures / "includes";
    const auto config = SwayConfig::read(
        folder / "config",
        environment({{"HOME", (folder / "home").string()}, {"EXTRA", (folder / "extra").string()}}));
    EXPECT_EQ(listed(config), (std::vector<std::string>{
                                  "Main | exec $term | Mod4+Return",
                                  "Sway | kill | Mod4+Shift+q",
                                  "Basics | exec foot | Mod4+t",
                                  "Moving around | focus left | Mod4+h",
                                  "Moving around | focus right | Mod4+l",
                                  "Sway | exec extra | Mod4+e",
                                  "Sway | exec b | Mod4+b",
                                  "Sway | exec a | Mod4+a",
                                  "Main | exec foot --after-includes | Mod4+z",
                              }));
    EXPECT_EQ(config.sources(), (std::vector<std::filesystem::path>{
                                    folder / "config",
                                    folder / "keys/basics.conf",
                                    folder / "home/sway.d",
                                    folder / "home/sway.d/10-first.conf",
                                    folder / "home/sway.d/20-second.conf",
                                    folder / "extra/extra.conf",
                                    folder / "loop/a.conf",
                                    folder / "loop/b.conf",
                                }));
    // A missing file and files read before are passed over as sway passes over them.
    EXPECT_EQ(config.problemCount(), 0u) << config.problem();
}

TEST(SwayConfigTest, IncludesStopAtTheirLimits) {
    test::TempDir dir;
    // A chain of includes one deeper than the limit.
    for (int i = 0; i <= SwayConfig::maxIncludeDepth + 1; ++i) {
        dir.write("deep/" + std::to_string(i), "include " + std::to_string(i + 1) + "\nbindsym Mod4+" +
                                                   std::to_string(i) + " exec " + std::to_string(i) + "\n");
    }
    const auto deep = SwayConfig::read(dir / "deep/0", environment({}));
    EXPECT_EQ(deep.bindings().size(), static_cast<std::size_t>(SwayConfig::maxIncludeDepth) + 1);
    EXPECT_EQ(deep.problemCount(), 1u);
    EXPECT_NE(deep.problem().find("too deep"), std::string::npos) << deep.problem();

    // More files than may be included, through one wildcard.
    for (std::size_t i = 0; i < SwayConfig::maxIncludedFiles + 6; ++i) {
        std::ostringstream name;
        name << "many/d/" << (i < 10 ? "0" : "") << i << ".conf";
        dir.write(name.str(),
                  "bindsym --input-device=" + std::to_string(i) + " Mod4+a exec " + std::to_string(i) + "\n");
    }
    dir.write("many/config", "include d/*.conf\n");
    const auto many = SwayConfig::read(dir / "many/config", environment({}));
    EXPECT_EQ(many.bindings().size(), SwayConfig::maxIncludedFiles);
    EXPECT_EQ(many.problemCount(), 6u);
    EXPECT_EQ(many.sources().size(), SwayConfig::maxIncludedFiles + 2);
}

TEST(SwayConfigTest, WhatCannotBeReadGivesTheRestAndOneProblem) {
    const auto unclosed = parse("bindsym Mod4+a exec a\nmode \"resize\" {\nbindsym Mod4+b exec b\n");
    EXPECT_EQ(listed(unclosed), std::vector<std::string>{"Sway | exec a | Mod4+a"});
    EXPECT_EQ(unclosed.problemCount(), 1u);
    EXPECT_NE(unclosed.problem().find("not closed"), std::string::npos) << unclosed.problem();

    const auto stray = parse("}\nbindsym Mod4+a exec a\n");
    EXPECT_EQ(stray.bindings().size(), 1u);
    EXPECT_EQ(stray.problem(), "/nonexistent/sway/config:1: a '}' closes no block");

    // Variables that grow a line past its limit.
    std::string growing = "set $a " + std::string(1000, 'x') + "\nset $b";
    for (int i = 0; i < 50; ++i) {
        growing += " $a";
    }
    growing += "\nbindsym Mod4+b exec $b $b\nbindsym Mod4+c exec c\n";
    const auto grown = parse(growing);
    EXPECT_EQ(listed(grown), std::vector<std::string>{"Sway | exec c | Mod4+c"});
    EXPECT_EQ(grown.problemCount(), 1u);

    // A file past 1 MiB is not read at all; one past the bindings' limit keeps the first of them.
    EXPECT_TRUE(parse(std::string(SwayConfig::maxFileBytes + 1, '#')).bindings().empty());
    std::string bindings;
    for (std::size_t i = 0; i < SwayConfig::maxBindings + 10; ++i) {
        bindings +=
            "bindsym --input-device=" + std::to_string(i) + " Mod4+a exec " + std::to_string(i) + "\n";
    }
    const auto most = parse(bindings);
    EXPECT_EQ(most.bindings().size(), SwayConfig::maxBindings);
    EXPECT_EQ(most.bindings().back().title, "exec " + std::to_string(SwayConfig::maxBindings - 1));
    EXPECT_EQ(most.problemCount(), 10u);

    EXPECT_EQ(SwayConfig::read("/nonexistent/sway/config", environment({})).problem(),
              "/nonexistent/sway/config: cannot be read");
}

TEST(SwayIncludeTest, ExpandsWordsAsTheShellWouldWithoutRunningAnything) {
    test::TempDir dir;
    for (const auto* name : {"b.conf", "a.conf", ".hidden.conf", "c.txt", "sub/x.conf", "*.conf"}) {
        dir.write(name, "");
    }
    const auto folder = dir.path();
    const auto env = environment({{"HOME", "/home/me"}, {"V", "/v"}, {"SPACED", "/a b"}});
    struct Case {
        const char* argument;
        std::vector<std::filesystem::path> files;
        bool refused = false;
    };
    const Case cases[] = {
        {"a.conf", {folder / "a.conf"}},
        {"/etc/sway/config.d/x", {"/etc/sway/config.d/x"}},
        {"~/x", {"/home/me/x"}},
        {"'~'/x", {folder / "~/x"}},
        {"$V/x ${V}/y", {"/v/x", "/v/y"}},
        {"$SPACED/x", {"/a b/x"}},
        {"$UNSET/x", {"/x"}},
        {"a.conf c.txt", {folder / "a.conf", folder / "c.txt"}},
        {"'a b' \"c d\" e\\ f", {folder / "a b", folder / "c d", folder / "e f"}},
        {"*.conf", {folder / "*.conf", folder / "a.conf", folder / "b.conf"}},
        {"'*'.conf", {folder / "*.conf"}},
        {"\\*.conf", {folder / "*.conf"}},
        {".*.conf", {folder / ".hidden.conf"}},
        {"*/*.conf", {folder / "sub/x.conf"}},
        {"[ab].conf", {folder / "a.conf", folder / "b.conf"}},
        {"nothing*", {}},
        {"$(touch /tmp/pellam-sway-include)", {}, true},
        {"`touch /tmp/pellam-sway-include`", {}, true},
        {"\"$(id)\"", {}, true},
        {"a.conf;id", {}, true},
        {"a.conf|id", {}, true},
        {"${V:-/x}", {}, true},
        {"'unclosed", {}, true},
    };
    for (const auto& c : cases) {
        const auto expansion = SwayInclude::expand(c.argument, folder, env);
        EXPECT_EQ(expansion.files, c.files) << c.argument;
        EXPECT_EQ(!expansion.error.empty(), c.refused) << c.argument << ": " << expansion.error;
    }
    EXPECT_FALSE(std::filesystem::exists("/tmp/pellam-sway-include"));
    EXPECT_EQ(SwayInclude::expand("*/*.conf", folder, env).folders,
              (std::vector<std::filesystem::path>{folder, folder / "sub"}));
}

TEST(SwayShortcutsTest, FindsTheConfigurationWhereSwayLooks) {
    const auto candidates = SwayShortcuts::configCandidates(environment({{"HOME", "/home/me"}}));
    EXPECT_EQ(candidates, (std::vector<std::filesystem::path>{
                              "/home/me/.sway/config",
                              "/home/me/.config/sway/config",
                              "/home/me/.i3/config",
                              "/home/me/.config/i3/config",
                              "/etc/sway/config",
                              "/etc/i3/config",
                          }));
    EXPECT_EQ(
        SwayShortcuts::configCandidates(environment({{"HOME", "/home/me"}, {"XDG_CONFIG_HOME", "/xdg"}}))[1],
        "/xdg/sway/config");

    test::TempDir home;
    const auto i3 = home.write(".i3/config", "bindsym Mod4+i exec i3\n");
    const auto sway = home.write(".config/sway/config", "bindsym Mod4+s exec sway\n");
    const auto env = environment({{"HOME", home.path().string()}});
    const SwayShortcuts found(std::nullopt, SwayShortcuts::configCandidates(env), env);
    EXPECT_EQ(found.configPath(), sway);
    EXPECT_EQ(found.sources(), std::vector<std::filesystem::path>{sway});
    const SwayShortcuts given(i3, SwayShortcuts::configCandidates(env), env);
    ASSERT_EQ(given.read({}).size(), 1u);
    EXPECT_EQ(given.read({}).front().shortcuts.front().title, "exec i3");
    EXPECT_FALSE(SwayShortcuts(std::nullopt, {home / "none"}, env).configPath());
    EXPECT_TRUE(SwayShortcuts(std::nullopt, {home / "none"}, env).read({}).empty());
}

TEST(SwayShortcutsTest, GroupsByHeadingInTheOrderFirstSeenAndLogsOnce) {
    test::TempDir dir;
    const auto config = dir.write("config", R"(# Apps:
bindsym Mod4+Return exec foot
# Media:
bindsym XF86AudioMute exec mute
# Windows:
bindsym Mod4+q kill
# Apps:
bindsym Mod4+b exec browser
mode "resize" {
)");
    const test::LogCapture log;
    const auto groups = SwayShortcuts(config, {}, environment({})).read({"de_DE", "de"});
    EXPECT_EQ(
        groups,
        (std::vector<ShippedShortcuts::Group>{
            {"Apps",
             {{"exec foot", std::nullopt, key("<Super>Return").virtualKey, key("<Super>Return").modifiers},
              {"exec browser", "b", std::nullopt, key("<Super>b").modifiers}}},
            {"Windows", {{"kill", "q", std::nullopt, key("<Super>q").modifiers}}},
        }));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("not closed"), std::string::npos) << log.lines()[0];
}

TEST(SwayShortcutsTest, ReadsTheInstalledDefaultConfiguration) {
    const std::filesystem::path installed = "/etc/sway/config";
    if (!std::filesystem::exists(installed)) {
        GTEST_SKIP() << "sway's default configuration is not installed";
    }
    std::ifstream file(installed);
    std::string term = "$term";
    for (std::string line; std::getline(file, line);) {
        if (line.starts_with("set $term ")) {
            term = line.substr(10);
        }
    }
    test::TempDir home;
    const auto env = environment({{"HOME", home.path().string()}});
    const SwayShortcuts shortcuts(std::nullopt, SwayShortcuts::configCandidates(env), env);
    ASSERT_EQ(shortcuts.configPath(), installed);
    const auto groups = shortcuts.read({"en"});
    // Sway's own headings, in their order (later versions add more, such as "Utilities" for media keys).
    const std::vector<std::string> expected{"Basics",       "Moving around", "Workspaces",
                                            "Layout stuff", "Scratchpad",    "Resizing containers"};
    std::vector<std::string> titles;
    for (const auto& group : groups) {
        if (std::find(expected.begin(), expected.end(), group.title) != expected.end()) {
            titles.push_back(group.title);
        }
    }
    EXPECT_EQ(titles, expected);
    ASSERT_FALSE(groups.empty());
    ASSERT_EQ(groups.front().title, "Basics");
    const auto& first = groups.front().shortcuts.front();
    EXPECT_EQ(first.title, "exec " + term);
    EXPECT_EQ(first.virtualKey, key("<Super>Return").virtualKey);
    EXPECT_EQ(first.modifiers, key("<Super>Return").modifiers);
    for (const auto& group : groups) {
        for (const auto& shortcut : group.shortcuts) {
            // The resize mode's keys need the key that enters it first.
            EXPECT_FALSE(shortcut.title.starts_with("resize ")) << shortcut.title;
        }
        if (group.title == "Resizing containers") {
            ASSERT_EQ(group.shortcuts.size(), 1u);
            EXPECT_EQ(group.shortcuts.front().title, "mode \"resize\"");
        }
    }
    const auto sources = shortcuts.sources();
    ASSERT_FALSE(sources.empty());
    EXPECT_EQ(sources.front(), installed);
}

} // namespace
} // namespace pellam::platform
