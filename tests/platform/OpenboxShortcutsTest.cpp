#include "platform/linux/desktop/OpenboxShortcuts.h"

#include "KeyCombo.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"
#include "support/ShownGroups.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace pellam::platform {
namespace {

const std::filesystem::path fixture = std::filesystem::path(PELLAM_DESKTOP_FIXTURES) / "openbox" / "rc.xml";

using test::shownGroups;

std::string text(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(OpenboxShortcutsTest, TurnsOpenboxKeysIntoAccelerators) {
    const std::vector<std::pair<const char*, std::optional<std::string>>> cases = {
        {"W-S-e", "<Super><Shift>e"},
        {"C-A-Left", "<Control><Alt>Left"},
        {"S-Print", "<Shift>Print"},
        {"Mod1-Mod4-x", "<Alt><Super>x"},
        {"shift-Control-a", "<Shift><Control>a"},
        {"M-x", "<Alt>x"},
        {"A-M-x", "<Alt>x"},
        {"W-E", "<Super>e"},
        {"Return", "Return"},
        {"F1", "F1"},
        // Modifiers Pellam cannot show or Openbox does not know, key codes, and no key at all.
        {"H-x", std::nullopt},
        {"Hyper-x", std::nullopt},
        {"Mod2-x", std::nullopt},
        {"Mod3-x", std::nullopt},
        {"Mod5-x", std::nullopt},
        {"Q-x", std::nullopt},
        {"0x26", std::nullopt},
        {"C-0x26", std::nullopt},
        {"C-", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [key, expected] : cases) {
        EXPECT_EQ(OpenboxShortcuts::accelerator(key), expected) << key;
    }
}

// The bindings in the file's order, titled by what they do; several keys of a binding each listed, chains,
// bindings without actions and keys Pellam cannot show left out.
TEST(OpenboxShortcutsTest, TitlesEachBindingByWhatItDoes) {
    EXPECT_THAT(shownGroups(OpenboxShortcuts({fixture}).read({"de"})),
                testing::ElementsAre(
                    "[Openbox]", "Go to desktop left ⌃⌥←", "Go to desktop 2 ⌘F2", "Send to desktop right ⌥⇧→",
                    "Close ⌥F4", "Close ⌘Q", "Lower, focus to bottom, unfocus ⌥⎋", "Next window ⌥⇥",
                    "Directional cycle windows right ⇧⌘→", "Konqueror ⌘E", "xterm -e top ⇧⌘↩", "xlock ⌃⌥X"));

    // A later keyboard section replaces the one before, as Openbox reads it.
    const auto groups = OpenboxShortcuts::parse(R"(<openbox_config>
        <keyboard><keybind key="W-a"><action name="Close"/></keybind></keyboard>
        <keyboard><keybind key="W-b"><action name="Iconify"/><action name="Execute"><command>Notify</command></action></keybind></keyboard>
    </openbox_config>)");
    ASSERT_TRUE(groups);
    EXPECT_THAT(shownGroups(*groups), testing::ElementsAre("[Openbox]", "Iconify, Notify ⌘B"));
}

TEST(OpenboxShortcutsTest, ReadsTheFirstFileThatIsAConfigurationAndWhatCanBeReadOfIt) {
    const test::TempDir dir;
    const auto whole = text(fixture);
    // Cut inside a binding: what was read of it counts, as Openbox's own lenient reading keeps it.
    const auto cut = dir.write("cut.xml", whole.substr(0, whole.find("<action name=\"FocusToBottom\"/>")));
    const auto other = dir.write("other.xml", "<openbox_menu><menu id=\"root-menu\"/></openbox_menu>");
    const auto huge =
        dir.write("huge.xml", "<openbox_config>" + std::string(2 << 20, ' ') + "</openbox_config>");
    std::filesystem::create_directories(dir / "folder.xml");
    for (const auto& file : {other, huge, dir / "folder.xml"}) {
        const test::LogCapture log;
        const auto groups = OpenboxShortcuts({dir / "missing.xml", file, fixture}).read({});
        ASSERT_EQ(groups.size(), 1u) << file;
        EXPECT_EQ(groups[0].shortcuts.size(), 11u) << file;
        EXPECT_EQ(log.lines().size(), 1u) << file;
    }
    const test::LogCapture log;
    EXPECT_THAT(shownGroups(OpenboxShortcuts({cut, fixture}).read({})),
                testing::ElementsAre("[Openbox]", "Go to desktop left ⌃⌥←", "Go to desktop 2 ⌘F2",
                                     "Send to desktop right ⌥⇧→", "Close ⌥F4", "Close ⌘Q", "Lower ⌥⎋"));
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(OpenboxShortcutsTest, ListsNoMoreThanItsShareOfBindings) {
    // Two keys a binding: the shortcuts run out before the bindings do.
    std::string xml = "<openbox_config><keyboard>";
    for (int i = 0; i < 3000; ++i) {
        xml += R"(<keybind key="W-F1 A-F2"><action name="Close"/></keybind>)";
    }
    xml += "</keyboard></openbox_config>";
    const test::LogCapture log;
    const auto groups = OpenboxShortcuts::parse(xml);
    ASSERT_TRUE(groups);
    ASSERT_EQ(groups->size(), 1u);
    EXPECT_EQ(groups->front().shortcuts.size(), 4096u);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(OpenboxShortcutsTest, ReadsTheInstalledConfiguration) {
    const std::filesystem::path installed = "/etc/xdg/openbox/rc.xml";
    if (!std::filesystem::exists(installed)) {
        GTEST_SKIP() << "Openbox is not installed";
    }
    const auto lines = shownGroups(OpenboxShortcuts({installed}).read({}));
    EXPECT_THAT(lines, testing::IsSupersetOf({"[Openbox]", "Go to desktop left ⌃⌥←", "Close ⌥F4",
                                              "Lower, focus to bottom, unfocus ⌥⎋", "Next window ⌥⇥",
                                              "Next window ⌃⌥⇥", "Directional cycle windows up ⇧⌘↑"}));
    EXPECT_THAT(lines, testing::Each(testing::Not(testing::HasSubstr("?"))));
}

TEST(OpenboxShortcutsTest, LooksForTheConfigurationAsOpenboxDoes) {
    const test::ScopedEnv config("XDG_CONFIG_HOME", "/home/u/.cfg");
    const test::ScopedEnv dirs("XDG_CONFIG_DIRS", "/etc/xdg/lubuntu:/etc/xdg");
    EXPECT_THAT(OpenboxShortcuts::fromEnvironment().sources(),
                testing::ElementsAre("/home/u/.cfg/openbox/rc.xml", "/etc/xdg/lubuntu/openbox/rc.xml",
                                     "/etc/xdg/openbox/rc.xml"));
    EXPECT_THAT(OpenboxShortcuts::environmentFiles("lxqt-rc.xml"),
                testing::ElementsAre("/home/u/.cfg/openbox/lxqt-rc.xml", "/home/u/.cfg/openbox/rc.xml",
                                     "/etc/xdg/lubuntu/openbox/rc.xml", "/etc/xdg/openbox/rc.xml"));
    // A name that would leave the folder is no file of a session.
    EXPECT_EQ(OpenboxShortcuts::environmentFiles("../x.xml").front(), "/home/u/.cfg/openbox/rc.xml");
}

} // namespace
} // namespace pellam::platform
