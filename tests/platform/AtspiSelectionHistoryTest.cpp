#include "platform/linux/AtspiSelectionHistory.h"

#include <gtest/gtest.h>

#include <string>

namespace pellam::platform {
namespace {

using namespace std::chrono_literals;
using Clock = AtspiSelectionHistory::Clock;

const atspi::Extents saveItem{645, 434, 279, 22};

// Qt focuses an item anew as it is clicked (focus off, then on, around the press), and the new focus is
// placed only once the application answers: a click resolved in between still finds the item where it was.
TEST(AtspiSelectionHistoryTest, AnItemFocusedAgainKeepsItsPlaceUntilReadAgain) {
    AtspiSelectionHistory history;
    const auto t = Clock::now();
    history.selected(":1.3", "/item/save");
    history.placed(":1.3", "/item/save", saveItem);
    history.selected(":1.3", "/item/open"); // hovered on the way
    history.deselected(":1.3", "/item/open", t + 200ms);
    history.deselected(":1.3", "/item/save", t + 400ms);
    history.selected(":1.3", "/item/save");

    auto recent = history.recent(t + 410ms);
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(recent[0].path, "/item/save");
    EXPECT_FALSE(recent[0].deselectedAt);
    EXPECT_TRUE(recent[0].extents.contains(784, 445));

    history.placed(":1.3", "/item/save", {10, 20, 30, 40}); // read again: the new place counts
    EXPECT_TRUE(history.recent(t + 420ms)[0].extents.contains(11, 21));
}

TEST(AtspiSelectionHistoryTest, DeselectedItemsAnswerForAWhileAndOnlyTheLatestAreKept) {
    AtspiSelectionHistory history;
    const auto t = Clock::now();
    history.selected(":1.3", "/item/save");
    history.deselected(":1.3", "/item/save", t + 50ms);
    EXPECT_EQ(history.recent(t + 50ms + AtspiSelectionHistory::afterDeselect).size(), 1u);
    EXPECT_TRUE(history.recent(t + 51ms + AtspiSelectionHistory::afterDeselect).empty());

    // An item another application selects under the same path is another item.
    history.selected(":1.9", "/item/save");
    for (std::size_t i = 0; i < AtspiSelectionHistory::remembered; ++i)
        history.selected(":1.3", "/item/" + std::to_string(i));
    const auto recent = history.recent(t + 100ms);
    ASSERT_EQ(recent.size(), AtspiSelectionHistory::remembered);
    EXPECT_EQ(recent.front().path, "/item/" + std::to_string(AtspiSelectionHistory::remembered - 1));
    EXPECT_EQ(recent.back().path, "/item/0");
}

} // namespace
} // namespace pellam::platform
