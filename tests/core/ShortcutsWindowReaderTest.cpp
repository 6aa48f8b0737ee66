#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ShortcutsWindowReader.h"
#include "platform/fake/FakeShortcutsWindows.h"

namespace pellam {
namespace {

using platform::ShortcutsWindows;
using testing::ElementsAre;
using testing::IsEmpty;
using Modifiers = KeyCombo::Modifiers;

TEST(ShortcutsWindowReader, GroupsBecomeMenusTitlesAreTrimmedAndShortcutsWithoutATitleOrAShownKeyAreLeftOut) {
    // Modifier masks as menu items carry them: 0 is Ctrl alone, 8 no modifier, 1 adds Shift.
    const std::vector<ShortcutsWindows::Group> groups = {
        {"Documents\u00a0",
         {{" Save As  ", "s", std::nullopt, 1},
          {"", "o", std::nullopt, 0},
          {"\t ", "p", std::nullopt, 0},
          {"Close", std::nullopt, 0x7fff, 0},
          {"Close Document", "w", std::nullopt, 0}}},
        {"", {{"Help", std::nullopt, 122, 8}}}, // F1
        {"Empty", {}},
    };
    EXPECT_THAT(ShortcutsWindowReader::commands(groups),
                ElementsAre(MenuCommand("Documents", "Save As",
                                        KeyCombo(Modifiers{Modifiers::command, Modifiers::shift}, "S")),
                            MenuCommand("Documents", "Close Document", KeyCombo(Modifiers::command, "W")),
                            MenuCommand("", "Help", KeyCombo(Modifiers(), "F1"))));
}

TEST(ShortcutsWindowReader, AsksInItsLanguagesAndGivesNothingForAnApplicationWithoutAWindow) {
    platform::FakeShortcutsWindows windows;
    windows.set(7, {{"Fenster", {{"Neues Fenster", "n", std::nullopt, 0}}}});
    ShortcutsWindowReader reader(windows);
    reader.languages = ShortcutsWindowReader::gettextNames({"de-AT", "de", "pt-BR"});

    EXPECT_THAT(reader.read(7),
                ElementsAre(MenuCommand("Fenster", "Neues Fenster", KeyCombo(Modifiers::command, "N"))));
    EXPECT_THAT(windows.lastLanguages(), ElementsAre("de_AT", "de", "pt_BR"));
    EXPECT_THAT(reader.read(8), IsEmpty());
}

} // namespace
} // namespace pellam
