#include "SheetData.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace pellam {
namespace {

using Row = AppIndex::CommandRow;
using Miss = UsageStore::Miss;

const KeyCombo cmdS(KeyCombo::Modifiers::command, "S");

Row row(const std::string& menu, const std::string& title, const std::string& key) {
    return {menu, title, key, {cmdS}};
}

// "save" is in two menus with different titles, so the row each one supplies is told apart.
std::vector<AppIndex::Section> sections() {
    return {{"File", {row("File", "New", "new"), row("File", "Save", "save")}},
            {"Edit", {row("Edit", "Undo", "undo"), row("Edit", "Save Copy", "save")}},
            {"Window", {row("Window", "Minimize", "minimize")}}};
}

SheetData assemble(const std::vector<Miss>& misses,
                   const std::function<bool(const std::string&)>& hasLearned) {
    return SheetData::assemble("Editor", "org.example.Editor", sections(), misses, hasLearned, {"Format"},
                               true, {1920, 1080});
}

Miss miss(const std::string& command, std::int64_t count) {
    return {command, command, "⌘S", count};
}

TEST(SheetData, AssembleTakesTheGivenFieldsAndShrinksTheFrame) {
    const auto data = assemble({}, {});
    EXPECT_EQ(data.appName, "Editor");
    EXPECT_EQ(data.icon, "org.example.Editor");
    EXPECT_EQ(data.sections, sections());
    EXPECT_EQ(data.unreadableMenus, std::vector<std::string>{"Format"});
    EXPECT_TRUE(data.isScraping);
    EXPECT_TRUE(data.forYou.empty());
    EXPECT_TRUE(data.learned.empty());
    EXPECT_DOUBLE_EQ(data.available.width, 1728);
    EXPECT_DOUBLE_EQ(data.available.height, 907.2);
}

TEST(SheetData, ForYouFollowsTheMissesSkippingUnknownCommands) {
    const auto data = assemble({miss("undo", 5), miss("gone", 9), miss("save", 3)}, {});
    const std::vector<SheetData::ForYouEntry> expected{{row("Edit", "Undo", "undo"), 5},
                                                       {row("File", "Save", "save"), 3}};
    EXPECT_EQ(data.forYou, expected);
}

TEST(SheetData, ForYouConsidersOnlyTheFirstFourMisses) {
    const std::vector<Miss> allKnown{miss("new", 1), miss("undo", 2), miss("save", 3), miss("minimize", 4),
                                     miss("new", 5)};
    EXPECT_EQ(assemble(allKnown, {}).forYou.size(), 4u);

    // As if the store had been asked for four: the unknown first miss is not replaced by the fifth.
    const std::vector<Miss> firstUnknown{miss("gone", 1), miss("new", 2), miss("undo", 3), miss("save", 4),
                                         miss("minimize", 5)};
    const auto data = assemble(firstUnknown, {});
    ASSERT_EQ(data.forYou.size(), 3u);
    EXPECT_EQ(data.forYou.back().row.key, "save");
}

TEST(SheetData, LearnedHoldsRowKeysTheStoreKnowsAndCountsEveryOccurrence) {
    const auto data =
        assemble({}, [](const std::string& key) { return key == "save" || key == "elsewhere"; });
    EXPECT_EQ(data.learned, std::set<std::string>{"save"});
    EXPECT_EQ(data.learnedHere(), 2); // in File and in Edit

    SheetData other = data;
    other.learned = {"undo", "not a row"};
    EXPECT_EQ(other.learnedHere(), 1);
}

} // namespace
} // namespace pellam
