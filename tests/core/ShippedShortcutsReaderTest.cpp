#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ShippedShortcutsReader.h"
#include "platform/fake/FakeShortcutsWindows.h"

namespace pellam {
namespace {

using platform::ShippedShortcuts;
using testing::ElementsAre;
using testing::IsEmpty;
using Modifiers = KeyCombo::Modifiers;

TEST(ShippedShortcutsReader,
     GroupsBecomeMenusTitlesAreTrimmedAndShortcutsWithoutATitleOrAShownKeyAreLeftOut) {
    // Modifier masks as menu items carry them: 0 is Ctrl alone, 8 no modifier, 1 adds Shift.
    const std::vector<ShippedShortcuts::Group> groups = {
        {"Documents\u00a0",
         {{" Save As  ", "s", std::nullopt, 1},
          {"", "o", std::nullopt, 0},
          {"\t ", "p", std::nullopt, 0},
          {"Close", std::nullopt, 0x7fff, 0},
          {"Close Document", "w", std::nullopt, 0}}},
        {"", {{"Help", std::nullopt, 122, 8}}}, // F1
        {"Empty", {}},
    };
    EXPECT_THAT(ShippedShortcutsReader::commands(groups),
                ElementsAre(MenuCommand("Documents", "Save As",
                                        KeyCombo(Modifiers{Modifiers::command, Modifiers::shift}, "S")),
                            MenuCommand("Documents", "Close Document", KeyCombo(Modifiers::command, "W")),
                            MenuCommand("", "Help", KeyCombo(Modifiers(), "F1"))));
}

TEST(ShippedShortcutsReader, AsksInItsLanguagesAndGivesNothingForAnApplicationWithoutAWindow) {
    platform::FakeShortcutsWindows windows;
    windows.set(7, {{"Fenster", {{"Neues Fenster", "n", std::nullopt, 0}}}});
    ShippedShortcutsReader reader({{IndexSource::shortcutsWindow, &windows}});
    reader.languages = ShippedShortcutsReader::gettextNames({"de-AT", "de", "pt-BR"});

    EXPECT_THAT(reader.read(7),
                ElementsAre(MenuCommand("Fenster", "Neues Fenster", KeyCombo(Modifiers::command, "N"))));
    EXPECT_THAT(windows.lastLanguages(), ElementsAre("de_AT", "de", "pt_BR"));
    EXPECT_THAT(reader.read(8), IsEmpty());
}

// What each source stands in for, and that the first source with commands wins.
TEST(ShippedShortcutsReader, TheFirstSourceWithCommandsStandsInForMenusThatLeaveThemOut) {
    const MenuCommand onMenu("File", "Open", KeyCombo(Modifiers::command, "O"));
    const std::vector<ShippedShortcuts::Group> markup = {{"File", {{"New Tab", "t", std::nullopt, 0}}}};
    const std::vector<ShippedShortcuts::Group> window = {{"General", {{"Help", std::nullopt, 122, 8}}}};
    struct Row {
        const char* name;
        bool menuCommands;
        bool menusWithoutItems;
        bool hasMarkup;
        std::optional<IndexSource> expected;
    };
    for (const Row& row : {
             Row{"menus with shortcuts keep them without markup", true, false, false, std::nullopt},
             Row{"the markup has the keys the bus leaves out", true, false, true, IndexSource::menuBarFiles},
             Row{"menus without items: the markup", true, true, true, IndexSource::menuBarFiles},
             Row{"no shortcuts at all: the markup first", false, false, true, IndexSource::menuBarFiles},
             Row{"no markup: the shortcuts window", false, false, false, IndexSource::shortcutsWindow},
             Row{"a window stands in for no command only", true, true, false, std::nullopt},
         }) {
        platform::FakeShortcutsWindows files;
        platform::FakeShortcutsWindows windows;
        if (row.hasMarkup) {
            files.set(7, markup);
        }
        windows.set(7, window);
        const ShippedShortcutsReader reader(
            {{IndexSource::menuBarFiles, &files}, {IndexSource::shortcutsWindow, &windows}});
        MenuScraper::Result result;
        if (row.menuCommands) {
            result.commands = {onMenu};
        }
        if (row.menusWithoutItems) {
            result.unreadableMenus = {"Edit"};
        }
        const auto before = result;
        const auto stoodIn = reader.standIn(7, result);
        EXPECT_EQ(stoodIn ? std::optional(stoodIn->kind) : std::nullopt, row.expected) << row.name;
        if (!row.expected) {
            EXPECT_EQ(result, before) << row.name;
            continue;
        }
        EXPECT_THAT(result.unreadableMenus, IsEmpty()) << row.name;
        EXPECT_EQ(result.commands, ShippedShortcutsReader::commands(
                                       *row.expected == IndexSource::menuBarFiles ? markup : window))
            << row.name;
    }
}

// A source whose files say which build and language pack they are.
class VersionedShortcuts : public platform::FakeShortcutsWindows {
public:
    std::string contentVersion(std::int32_t, const std::vector<std::string>&) override { return version; }
    std::string version = "build-1 de";
};

TEST(ShippedShortcutsReader, WhatASourceGaveBeforeIsUsedWhileItsContentVersionStays) {
    VersionedShortcuts files;
    files.set(7, {{"File", {{"New Tab", "t", std::nullopt, 0}}}});
    const ShippedShortcutsReader reader({{IndexSource::menuBarFiles, &files}});
    const std::vector<MenuCommand> known = {
        MenuCommand("Datei", "Neuer Tab", KeyCombo(Modifiers::command, "T"))};
    using Known = ShippedShortcutsReader::Known;
    using StoodIn = ShippedShortcutsReader::StoodIn;

    MenuScraper::Result result;
    EXPECT_EQ(reader.standIn(7, result, Known{IndexSource::menuBarFiles, "build-1 de", known}),
              (StoodIn{IndexSource::menuBarFiles, "build-1 de"}));
    EXPECT_EQ(result.commands, known);
    EXPECT_EQ(files.reads(), 0);
    // Another source's commands, or another build or language pack, are read anew.
    for (const Known& stale : {Known{IndexSource::shortcutsWindow, "build-1 de", known},
                               Known{IndexSource::menuBarFiles, "build-1 en-US", known}}) {
        MenuScraper::Result again;
        EXPECT_EQ(reader.standIn(7, again, stale), (StoodIn{IndexSource::menuBarFiles, "build-1 de"}));
        EXPECT_EQ(again.commands,
                  ShippedShortcutsReader::commands({{"File", {{"New Tab", "t", std::nullopt, 0}}}}));
    }
    EXPECT_EQ(files.reads(), 2);
}

} // namespace
} // namespace pellam
