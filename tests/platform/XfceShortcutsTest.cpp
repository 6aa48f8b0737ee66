#include "platform/linux/desktop/XfceShortcuts.h"

#include "KeyCombo.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"
#include "support/ShownGroups.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace pellam::platform {
namespace {

const std::filesystem::path fixtures = std::filesystem::path(PELLAM_DESKTOP_FIXTURES) / "xfce";
const std::filesystem::path channelFile = "xfce4/xfconf/xfce-perchannel-xml/xfce4-keyboard-shortcuts.xml";

using test::shownGroups;

// Compiles a catalog of the fixtures with msgfmt into <folder>/de/LC_MESSAGES/<domain>.mo.
bool compileCatalog(const std::filesystem::path& folder, const std::string& domain) {
    const auto target = folder / "de" / "LC_MESSAGES";
    std::filesystem::create_directories(target);
    const std::string output = "--output-file=" + (target / (domain + ".mo")).string();
    const std::string input = (fixtures / "po" / (domain + ".de.po")).string();
    std::vector<char*> argv{const_cast<char*>("msgfmt"), const_cast<char*>(output.c_str()),
                            const_cast<char*>(input.c_str()), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "msgfmt", nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A channel file with these properties inside <channel>.
std::string channel(const std::string& properties) {
    return R"(<?xml version="1.0" encoding="UTF-8"?><channel name="xfce4-keyboard-shortcuts" version="1.0">)" +
           properties + "</channel>";
}

// The window manager's actions in its dialog's order, each by its first key, named through the shortcut
// library's catalog, else the window manager's; the application shortcuts by command. Each provider's
// custom shortcuts count once they override its defaults; the system's files are merged first, the
// last folder first, then the user's.
TEST(XfceShortcutsTest, ReadsTheShortcutsAsXfcesDialogsListThem) {
    const test::TempDir locale;
    for (const auto* domain : {"libxfce4ui", "xfwm4", "xfce4-settings"}) {
        ASSERT_TRUE(compileCatalog(locale.path(), domain)) << domain;
    }
    const XfceShortcuts reader({{fixtures / "user" / channelFile, fixtures / "system-a" / channelFile,
                                 fixtures / "system-b" / channelFile},
                                {locale.path()}});
    EXPECT_THAT(
        shownGroups(reader.read({"de_DE", "de"})),
        testing::ElementsAre("[Fensterverwaltung]", "Fenster wechseln ⌥⇥", "Cycle windows (Reverse) ⌥⇧⇥",
                             "Fenster schließen ⌥F4", "Left workspace ⌃⌥←", "Workspace 1 ⌃F1",
                             "Arbeitsfläche hinzufügen ⌥Insert", "[Tastenkürzel für Anwendungen]",
                             "firefox ⌘B", "firefox ⌃⌥B", "xfce4-session-logout ⌃⌥⌦", "xfce4-terminal ⌘T"));
    EXPECT_THAT(shownGroups(reader.read({"fr"})),
                testing::IsSupersetOf({"[Window Manager]", "Cycle windows ⌥⇥", "[Application Shortcuts]"}));

    // Without the user's file: the defaults, the first system folder winning over the last.
    const XfceShortcuts system(
        {{fixtures / "system-a" / channelFile, fixtures / "system-b" / channelFile}, {}});
    const auto groups = system.read({"en"});
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_THAT(shownGroups({groups[1]}),
                testing::ElementsAre("[Application Shortcuts]", "thunar ⌘E",
                                     "xfce4-appfinder --collapsed ⌥F2", "xfce4-session-logout ⌃⌥⌦"));
}

TEST(XfceShortcutsTest, ReadsEachKeyAsAGtkAccelerator) {
    const struct {
        const char* key;
        const char* command;
        const char* expected; // "" for none
    } cases[] = {
        {"&lt;Primary&gt;&lt;Alt&gt;Delete", "logout", "logout ⌃⌥⌦"},
        {"&lt;Super&gt;e", "thunar", "thunar ⌘E"},
        {"&lt;Control&gt;&lt;Shift&gt;Escape", "taskmanager", "taskmanager ⌃⇧⎋"},
        {"&lt;Shift&gt;&lt;Alt&gt;Page_Down", "lower", "lower ⌥⇧⇟"},
        {"XF86WWW", "browser", ""},
        {"&lt;Hyper&gt;x", "hyper", ""},
        {"&lt;Super&gt;x", "", ""},
    };
    const XfceShortcuts reader({{}, {}});
    for (const auto& c : cases) {
        XfconfChannel merged;
        ASSERT_TRUE(merged.merge(
            channel(std::string(R"(<property name="commands" type="empty">)"
                                R"(<property name="default" type="empty"><property name=")") +
                    c.key + R"(" type="string" value=")" + c.command + R"("/></property></property>)")));
        const auto groups = reader.groups(merged, {"en"});
        if (*c.expected == '\0') {
            EXPECT_TRUE(groups.empty()) << c.key;
        } else {
            EXPECT_EQ(shownGroups(groups), (std::vector<std::string>{"[Application Shortcuts]", c.expected}))
                << c.key;
        }
    }
}

TEST(XfceShortcutsTest, TheCustomShortcutsCountOnlyOnceTheyOverrideTheDefaults) {
    const struct {
        const char* override; // the property, or "" for none
        const char* expected;
    } cases[] = {
        {R"(<property name="override" type="bool" value="true"/>)", "custom ⌘C"},
        {R"(<property name="override" type="bool" value="TRUE"/>)", "default ⌘D"},
        {R"(<property name="override" type="bool" value="false"/>)", "default ⌘D"},
        {R"(<property name="override" type="string" value="true"/>)", "default ⌘D"},
        {"", "default ⌘D"},
    };
    const XfceShortcuts reader({{}, {}});
    for (const auto& c : cases) {
        XfconfChannel merged;
        ASSERT_TRUE(merged.merge(channel(
            std::string(R"(<property name="commands" type="empty"><property name="default" type="empty">)"
                        R"(<property name="&lt;Super&gt;d" type="string" value="default"/></property>)"
                        R"(<property name="custom" type="empty">)"
                        R"(<property name="&lt;Super&gt;c" type="string" value="custom"/>)") +
            c.override + "</property></property>")));
        EXPECT_EQ(shownGroups(reader.groups(merged, {"en"})),
                  (std::vector<std::string>{"[Application Shortcuts]", c.expected}))
            << c.override;
    }
}

TEST(XfceShortcutsTest, ListsNoMoreThanItsShareOfShortcuts) {
    std::string properties =
        R"(<property name="commands" type="empty"><property name="default" type="empty">)";
    // Keys named by their characters' code points ("U4E00"), so that each is another.
    for (int i = 0; i < 5000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "U%X", 0x4E00 + i);
        properties += std::string(R"(<property name=")") + name + R"(" type="string" value="x"/>)";
    }
    XfconfChannel merged;
    ASSERT_TRUE(merged.merge(channel(properties + "</property></property>")));
    const test::LogCapture log;
    const auto groups = XfceShortcuts({{}, {}}).groups(merged, {"en"});
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].shortcuts.size(), 4096u);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(XfceShortcutsTest, KeepsWhatCanBeReadOfBrokenFiles) {
    const test::TempDir dir;
    const auto cut =
        dir.write("cut.xml", channel(R"(<property name="commands" type="empty">)"
                                     R"(<property name="default" type="empty">)"
                                     R"(<property name="&lt;Super&gt;e" type="string" value="thunar"/>)"
                                     R"(<property name="&lt;Super&gt;f" type="str)"));
    const auto other = dir.write("other.xml", "<html><body>not a channel</body></html>");
    const auto huge = dir.write("huge.xml", channel(std::string(2 << 20, ' ')));
    std::filesystem::create_directories(dir / "folder.xml");
    for (const auto& file : {other, huge, dir / "folder.xml"}) {
        const test::LogCapture log;
        EXPECT_THAT(shownGroups(XfceShortcuts({{file, cut}, {}}).read({"en"})),
                    testing::ElementsAre("[Application Shortcuts]", "thunar ⌘E"))
            << file;
        // One line for the broken file, one for the cut one.
        EXPECT_EQ(log.lines().size(), 2u) << file;
    }
}

TEST(XfceShortcutsTest, FindsTheChannelWhereTheSessionKeepsIt) {
    const test::ScopedEnv config("XDG_CONFIG_HOME", "/home/u/.cfg");
    const test::ScopedEnv dirs("XDG_CONFIG_DIRS", "/etc/xdg/xdg-xubuntu:/etc/xdg");
    EXPECT_THAT(XfceShortcuts::fromEnvironment().sources(),
                testing::ElementsAre("/home/u/.cfg" / channelFile, "/etc/xdg/xdg-xubuntu" / channelFile,
                                     "/etc/xdg" / channelFile));
    const test::ScopedEnv noDirs("XDG_CONFIG_DIRS", std::nullopt);
    EXPECT_EQ(XfceShortcuts::environmentLocations().channelFiles.back(), "/etc/xdg" / channelFile);
}

} // namespace
} // namespace pellam::platform
