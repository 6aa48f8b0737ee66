#include "platform/linux/desktop/GnomeKeybindingList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace pellam::platform {
namespace {

const std::filesystem::path keybindings =
    std::filesystem::path(PELLAM_DESKTOP_FIXTURES) / "gnome" / "keybindings";

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using Entry = GnomeKeybindingList::Entry;

TEST(GnomeKeybindingList, ReadsAListAsGnomeSettingsDoes) {
    // The list's schema unless an entry names its own; hidden entries are kept, marked.
    const auto navigation = GnomeKeybindingList::parse(contents(keybindings / "10-navigation.xml"));
    EXPECT_EQ(navigation.title, "Navigation");
    EXPECT_EQ(navigation.domain, "pellam-gnome-fixture");
    EXPECT_EQ(navigation.group, "system");
    EXPECT_EQ(navigation.windowManager, "Mutter");
    EXPECT_FALSE(navigation.error);
    EXPECT_EQ(
        navigation.entries,
        (std::vector<Entry>{
            {"switch-to-workspace-1", "org.pellam.test.wm", "Switch to workspace 1", "", false},
            {"switch-windows", "org.pellam.test.wm", "Switch windows", "", false},
            {"switch-windows-backward", "org.pellam.test.wm", "Switch to previous window", "", true},
            {"toggle-overview", "org.pellam.test.shell", "Show the overview", "", false},
            {"not-in-the-schema", "org.pellam.test.wm", "Left out: the schema has no such key", "", false},
            {"switch-to-workspace-2", "org.pellam.test.missing", "Left out: no such schema", "", false},
        }));

    // GNOME Settings' own domain when the list names none, a title's context, and the translations the
    // build merges in as entries without a key are no entries.
    const auto system = GnomeKeybindingList::parse(contents(keybindings / "20-system.xml"));
    EXPECT_EQ(system.title, "System");
    EXPECT_EQ(system.domain, GnomeKeybindingList::settingsDomain);
    EXPECT_EQ(system.windowManager, "");
    EXPECT_EQ(system.entries,
              (std::vector<Entry>{
                  {"screensaver", "org.gnome.settings-daemon.plugins.media-keys", "Lock screen", "", false},
                  {"search", "org.gnome.settings-daemon.plugins.media-keys", "Search", "keybinding", false},
              }));
}

TEST(GnomeKeybindingList, KeepsWhatCouldBeRead) {
    // A list cut short gives the entries before the fault, and says where it is.
    const auto cut = GnomeKeybindingList::parse(contents(keybindings / "50-windows.xml"));
    EXPECT_EQ(cut.title, "Windows");
    ASSERT_EQ(cut.entries.size(), 2u);
    EXPECT_EQ(cut.entries[1].key, "minimize");
    ASSERT_TRUE(cut.error);
    EXPECT_NE(cut.error->find("line "), std::string::npos) << *cut.error;

    // Entries without a key, a title or any schema; empty values count as none; a cap on entries.
    const auto sparse = GnomeKeybindingList::parse(R"(<KeyListEntries name="Odd" package="">
        <KeyListEntry name="a" description="No schema"/>
        <KeyListEntry description="No key" schema="s"/>
        <KeyListEntry name="b" schema="s"/>
        <KeyListEntry name="c" schema="s" description="" />
        <KeyListEntry name="d" schema="s" description="Kept" hidden="false" msgctxt=""/>
        <KeyListEntry name="e" schema="s" description="Past the cap"/>
    </KeyListEntries>)",
                                                   1);
    EXPECT_EQ(sparse.domain, GnomeKeybindingList::settingsDomain);
    EXPECT_EQ(sparse.entries, (std::vector<Entry>{{"d", "s", "Kept", "", false}}));
    EXPECT_FALSE(sparse.error);

    EXPECT_TRUE(GnomeKeybindingList::parse("not a list").error);
    EXPECT_TRUE(GnomeKeybindingList::parse("").entries.empty());
}

} // namespace
} // namespace pellam::platform
