#include "platform/linux/AtspiSelectionHistory.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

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
    history.selected(":1.3", "/item/save", t);
    history.placed(":1.3", "/item/save", saveItem);
    history.selected(":1.3", "/item/open", t + 100ms); // hovered on the way
    history.deselected(":1.3", "/item/open", t + 200ms);
    history.deselected(":1.3", "/item/save", t + 400ms);
    history.selected(":1.3", "/item/save", t + 401ms);

    auto recent = history.recent(t + 410ms);
    ASSERT_EQ(recent.size(), 3u);
    EXPECT_EQ(recent[0].path, "/item/save");
    EXPECT_FALSE(recent[0].deselectedAt);
    EXPECT_TRUE(recent[0].extents.contains(784, 445));

    history.placed(":1.3", "/item/save", {10, 20, 30, 40}); // read again: the new place counts
    EXPECT_TRUE(history.recent(t + 420ms)[0].extents.contains(11, 21));
}

TEST(AtspiSelectionHistoryTest, DeselectedItemsAnswerForAWhileAndOnlyTheLatestAreKept) {
    AtspiSelectionHistory history;
    const auto t = Clock::now();
    history.selected(":1.3", "/item/save", t);
    history.deselected(":1.3", "/item/save", t + 50ms);
    EXPECT_EQ(history.recent(t + 50ms + AtspiSelectionHistory::afterDeselect).size(), 1u);
    EXPECT_TRUE(history.recent(t + 51ms + AtspiSelectionHistory::afterDeselect).empty());

    // An item another application selects under the same path is another item.
    history.selected(":1.9", "/item/save", t + 60ms);
    for (std::size_t i = 0; i < AtspiSelectionHistory::remembered; ++i)
        history.selected(":1.3", "/item/" + std::to_string(i), t + 70ms);
    const auto recent = history.recent(t + 100ms);
    ASSERT_EQ(recent.size(), AtspiSelectionHistory::remembered);
    EXPECT_EQ(recent.front().path, "/item/" + std::to_string(AtspiSelectionHistory::remembered - 1));
    EXPECT_EQ(recent.back().path, "/item/0");
}

// What the toolkit said, in the order the listener learnt it, and the releases resolved in between, each
// with the selection that answers it (by when it began), if any. Times in milliseconds.
struct Step {
    enum Kind { select, deselect, release } kind;
    const char* item;
    int at;
    std::optional<int> answer;
};
Step sel(const char* item, int at) {
    return {Step::select, item, at, std::nullopt};
}
Step desel(const char* item, int at) {
    return {Step::deselect, item, at, std::nullopt};
}
Step up(int at, std::optional<int> answer) {
    return {Step::release, "", at, answer};
}

struct ReleaseCase {
    const char* name;
    std::vector<Step> steps;
};

void PrintTo(const ReleaseCase& c, std::ostream* out) {
    *out << c.name;
}

class AtspiSelectionHistoryRelease : public testing::TestWithParam<ReleaseCase> {};

// A release takes the first selection that answers it, as the hit test does with the first under the point.
TEST_P(AtspiSelectionHistoryRelease, EachSelectionAnswersTheReleaseItWasUnder) {
    AtspiSelectionHistory history;
    const auto t = Clock::now();
    for (const Step& step : GetParam().steps) {
        const auto at = t + std::chrono::milliseconds(step.at);
        if (step.kind == Step::select) {
            history.selected(":1.3", step.item, at);
        } else if (step.kind == Step::deselect) {
            history.deselected(":1.3", step.item, at);
        } else {
            const auto items = history.atRelease(at);
            std::optional<int> answered;
            if (!items.empty() && history.claim(items.front(), at))
                answered =
                    int(std::chrono::duration_cast<std::chrono::milliseconds>(items.front().selectedAt - t)
                            .count());
            EXPECT_EQ(answered, step.answer) << "release at " << step.at;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    AtspiSelectionHistory, AtspiSelectionHistoryRelease,
    testing::Values(
        // The release closes the menu: the item is deselected just after it. The second click of a double
        // click finds nothing, whether resolved before the menu said it closed or after.
        ReleaseCase{"doubleClick", {sel("save", 0), up(500, 0), desel("save", 510), up(800, std::nullopt)}},
        ReleaseCase{"doubleClickResolvedLate",
                    {sel("save", 0), desel("save", 510), up(500, 0), up(800, std::nullopt)}},
        // The main thread was busy and stamped the release late, after the menu had told it closed.
        ReleaseCase{"lateStamp", {sel("save", 0), desel("save", 500), up(900, 0)}},
        // The menu closed (Escape) well before the click where its item had been.
        ReleaseCase{"menuClosedBefore", {sel("save", 0), desel("save", 500), up(1100, std::nullopt)}},
        // Two picks of the same item, both resolved after the second: each finds its own selection.
        ReleaseCase{"twoPicksResolvedLate",
                    {sel("save", 0), desel("save", 510), sel("open", 1300), desel("open", 1400),
                     sel("save", 1400), desel("save", 2010), up(500, 0), up(2000, 1400)}},
        // Qt focuses the item anew as it is pressed: the click spans both focuses, and a double click still
        // counts once, also when the second focus is noted only after the first click was resolved.
        ReleaseCase{"focusedAgainOnPress",
                    {sel("save", 0), desel("save", 400), sel("save", 400), desel("save", 600), up(590, 400),
                     up(900, std::nullopt)}},
        ReleaseCase{
            "focusedAgainNotedLate",
            {sel("save", 0), desel("save", 580), up(590, 0), sel("save", 585), up(900, std::nullopt)}},
        // The application was busy as the pointer moved and clicked, and said what it selected only
        // afterwards: the first selection it reported is the one the click ended.
        ReleaseCase{"busyApplication",
                    {sel("save", 800), desel("save", 900), sel("save", 2000), desel("save", 2100),
                     up(450, 800), up(1900, 2000)}},
        // Nothing selected near the release.
        ReleaseCase{"selectedLongAfter", {sel("save", 3600), up(500, std::nullopt)}},
        // The item was left before the application said it was a menu item: it is not selected any more.
        ReleaseCase{"leftBeforeTheAnswer", {desel("save", 300), sel("save", 100), up(1000, std::nullopt)}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace pellam::platform
