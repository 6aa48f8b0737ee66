#include "platform/linux/desktop/KdeShortcuts.h"

#include "KeyCombo.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"
#include "support/ShownGroups.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace pellam::platform {
namespace {

const std::filesystem::path fixtures = std::filesystem::path(PELLAM_DESKTOP_FIXTURES) / "kde";

using test::shownGroups;

KdeShortcuts fixtureReader() {
    return KdeShortcuts({fixtures / "kglobalshortcutsrc", {fixtures / "data"}});
}

// The components in the order of System Settings' Shortcuts page: applications, commands, then the
// system's services, each by name, their shortcuts by title. Applications' names and actions come from
// their desktop entries in the user's language, keys the user set from the file, the rest from the
// entries; a component's other contexts, disabled and media keys, key sequences and applications without
// an entry stay out.
TEST(KdeShortcutsTest, ReadsTheComponentsAsSystemSettingsShowsThem) {
    EXPECT_THAT(shownGroups(fixtureReader().read({"de_DE", "de"})),
                testing::ElementsAre(
                    "[Konsole]", "Ein neues Fenster öffnen ⌥⌘N", "Einen neuen Unterfenster öffnen ⌃⌘T",
                    "Konsole ⌘↩", "[Old App]", "Old App ⌘O", "[Snapshot]", "Aktives Fenster aufnehmen ⌥⌘A",
                    "Aktives Fenster aufnehmen ⌥⌘W", "Rechteckigen Bereich aufnehmen ⇧⌘S", "Snapshot ⇧⌘P",
                    "[Take a note]", "Take a note ⌘F1", "[Keyboard Layout Switcher]",
                    "Switch to Next Keyboard Layout ⌥⌘K", "[KRunner]",
                    "Run Command on clipboard contents ⌥⇧F2", "[KWin]", "Close Window ⌥F4",
                    "Move Window to Next Screen ⇧⌘→", "Quick Tile Window to the Bottom ⌘↓",
                    "Switch One Desktop Down ⌃⌘↓", "Switch to Desktop 2 ⌃F2",
                    "Switch to Window to the Left ⌥⌘←", "Toggle Present Windows (Current desktop) ⌃F9",
                    "Walk Through Windows ⌥⇥", "Walk Through Windows ⌘⇥", "[plasmashell]",
                    "Activate Task Manager Entry 1 ⌘1", "Automatic Action Popup Menu ⌃⌘X",
                    "Show Activity Switcher ⌘Q", "[Session Management]", "Lock Session ⌘L",
                    "Show Logout Prompt ⌃⌥⌦"));

    // Without a translation the entries' own names.
    const auto english = fixtureReader().read({"fr_FR", "en"});
    ASSERT_FALSE(english.empty());
    EXPECT_THAT(
        shownGroups({english.front()}),
        testing::ElementsAre("[Konsole]", "Konsole ⌘↩", "Open a New Tab ⌃⌘T", "Open a New Window ⌥⌘N"));
}

// Plasma 5 kept applications beside the other components, with the three fields of every shortcut; their
// entries still name them. Where Plasma 6's [services] group is there too, it alone counts.
TEST(KdeShortcutsTest, ReadsPlasma5sGroupsOfApplications) {
    const auto groups = fixtureReader().parse("[org.kde.konsole.desktop]\n"
                                              "_k_friendly_name=Konsole (old name)\n"
                                              "_launch=Ctrl+Alt+T,Ctrl+Alt+T,Konsole\n"
                                              "NewTab=Meta+T,none,Open a New Tab\n"
                                              "NewWindow=none,none,Open a New Window\n"
                                              "[org.example.gone.desktop]\n"
                                              "_k_friendly_name=Gone\n"
                                              "_launch=Meta+G,none,Gone\n"
                                              "[org.kde.snapshot.desktop]\n"
                                              "_k_friendly_name=Snapshot\n"
                                              "_launch=Meta+Alt+P,none,Snapshot\n"
                                              "[services][org.kde.snapshot.desktop]\n"
                                              "_launch=Meta+Ctrl+P\n",
                                              {"de"});
    // Dolphin and KRunner, which the text does not name, with the keys their entries ask for.
    EXPECT_THAT(shownGroups(groups),
                testing::ElementsAre("[Dolphin]", "Dolphin ⌘E", "[Konsole]",
                                     "Einen neuen Unterfenster öffnen ⌘T", "Konsole ⌃⌥T", "[Snapshot]",
                                     "Aktives Fenster aufnehmen ⌥⌘A", "Aktives Fenster aufnehmen ⌥⌘W",
                                     "Rechteckigen Bereich aufnehmen ⇧⌘S", "Snapshot ⌃⌘P", "[Gone]",
                                     "Gone ⌘G", "[KRunner]", "Run Command on clipboard contents ⌥⇧F2"));
}

// One entry's fields as the daemon writes them, and what of it Pellam shows.
TEST(KdeShortcutsTest, ReadsEachShortcutAsTheDaemonWritesIt) {
    const struct {
        const char* entry;
        std::vector<std::string> expected;
    } cases[] = {
        {"Meta+Ctrl+Left,none,Left", {"Left ⌃⌘←"}},
        {"Meta+Shift+Down,Meta+Shift+Down,Down", {"Down ⇧⌘↓"}},
        {"Alt+F4,Alt+F4,Close", {"Close ⌥F4"}},
        {"Ctrl+Alt+Del,none,Log out", {"Log out ⌃⌥⌦"}},
        // Several keys are separated by a tab, written escaped; each is listed.
        {"Meta+Tab\\tAlt+Tab,Alt+Tab,Walk", {"Walk ⌘⇥", "Walk ⌥⇥"}},
        // Disabled, empty, and keys Pellam cannot show.
        {"none,Meta+X,Disabled", {}},
        {",Meta+X,Empty", {}},
        {"Volume Up,Volume Up,Louder", {}},
        {"Hyper+X,none,Hyper", {}},
        {"Meta+L\\tScreensaver,none,Lock", {"Lock ⌘L"}},
        // A sequence of keys, whether its comma is escaped once or, as KConfig writes it, twice.
        {"Meta+K\\\\, Meta+L,none,Sequence", {}},
        {"Meta+K\\, Meta+L,none,Sequence", {}},
        // The comma key, and escapes in the name.
        {"Meta+\\\\,,Meta+\\\\,,Comma", {"Comma ⌘,"}},
        {"Ctrl+F1,none,Copy\\, then paste", {"Copy, then paste ⌃F1"}},
        {"Ctrl+F3,none,Caf\\xc3\\xa9\\sau\\slait", {"Café au lait ⌃F3"}},
        {"Ctrl+F5,none,", {"Action ⌃F5"}},
        // Not three fields: the daemon passes over it.
        {"Ctrl+F6,Ctrl+F6", {}},
        {"Ctrl+F7,none,One,Two", {}},
    };
    const KdeShortcuts reader({{}, {}});
    for (const auto& c : cases) {
        const std::string text = std::string("[test]\n_k_friendly_name=Test\nAction=") + c.entry + "\n";
        const auto groups = reader.parse(text, {"en"});
        std::vector<std::string> expected;
        if (!c.expected.empty()) {
            expected.push_back("[Test]");
            expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        }
        EXPECT_EQ(shownGroups(groups), expected) << c.entry;
    }
}

TEST(KdeShortcutsTest, KeepsWhatCanBeReadOfABrokenFile) {
    const KdeShortcuts reader({{}, {}});
    const test::LogCapture log;
    const auto groups = reader.parse("Orphan=Meta+A,none,Before any group\n"
                                     "[kwin]\n"
                                     "_k_friendly_name=KWin\n"
                                     "Window Close=Alt+F4,Alt+F4,Close Window\n"
                                     "no equals sign here\n"
                                     "[kwin\n"
                                     // An unknown escape: KConfig keeps the backslash, its list reader
                                     // then drops it.
                                     // KConfig keeps an unknown escape's backslash, which its list
                                     // reader then drops.
                                     "Weird=Ctrl+F1,none,Odd \\q escape\n"
                                     "Localised[de]=Ctrl+F2,none,Lokal\n"
                                     "Gone=Ctrl+F3,none,Deleted\n"
                                     "Gone[$d]\n"
                                     "[plasmashell][$i]\n"
                                     "_k_friendly_name=Plasma\n"
                                     "show dashboard=Ctrl+F12,Ctrl+F12,Show Desktop\n",
                                     {"en"});
    EXPECT_THAT(shownGroups(groups), testing::ElementsAre("[KWin]", "Close Window ⌥F4", "Odd q escape ⌃F1",
                                                          "[Plasma]", "Show Desktop ⌃F12"));
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(KdeShortcutsTest, ListsNoMoreThanItsShareOfShortcuts) {
    std::string text = "[kwin]\n_k_friendly_name=KWin\n";
    for (int i = 0; i < 5000; ++i) {
        text += "Action " + std::to_string(i) + "=Meta+F" + std::to_string(1 + i % 12) + ",none,Action\n";
    }
    const test::LogCapture log;
    const auto groups = KdeShortcuts({{}, {}}).parse(text, {"en"});
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].shortcuts.size(), 4096u);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(KdeShortcutsTest, AFileThatCannotBeReadGivesNoBindingsAndOneLogLine) {
    const test::TempDir dir;
    const auto huge =
        dir.write("huge/kglobalshortcutsrc",
                  "[kwin]\nWindow Close=Alt+F4,Alt+F4,Close Window\n" + std::string(2 << 20, '#'));
    std::filesystem::create_directories(dir / "folder/kglobalshortcutsrc");
    for (const auto& file : {huge, dir / "folder/kglobalshortcutsrc"}) {
        const test::LogCapture log;
        EXPECT_TRUE(KdeShortcuts({file, {}}).read({"en"}).empty()) << file;
        EXPECT_EQ(log.lines().size(), 1u) << file;
    }
    // None at all is a desktop without changed shortcuts: nothing to tell.
    const test::LogCapture log;
    EXPECT_TRUE(KdeShortcuts({dir / "missing", {}}).read({"en"}).empty());
    EXPECT_TRUE(log.lines().empty());
}

TEST(KdeShortcutsTest, FindsItsFilesWhereTheSessionKeepsThem) {
    const test::ScopedEnv config("XDG_CONFIG_HOME", "/home/u/.cfg");
    const test::ScopedEnv data("XDG_DATA_HOME", "/home/u/.data");
    const test::ScopedEnv dirs("XDG_DATA_DIRS", "/usr/share");
    EXPECT_THAT(KdeShortcuts::fromEnvironment().sources(),
                testing::ElementsAre("/home/u/.cfg/kglobalshortcutsrc", "/home/u/.data/applications",
                                     "/home/u/.data/kglobalaccel", "/usr/share/applications",
                                     "/usr/share/kglobalaccel"));
    const test::ScopedEnv relative("XDG_CONFIG_HOME", "relative");
    const test::ScopedEnv home("HOME", "/home/v");
    EXPECT_EQ(KdeShortcuts::environmentLocations().configFile, "/home/v/.config/kglobalshortcutsrc");
}

} // namespace
} // namespace pellam::platform
