#include "CoachEngine.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

namespace pellam {

void PrintTo(const CoachDecision& decision, std::ostream* out) {
    static const char* const names[] = {"notYetRepeated", "nudge",           "alreadyLearned",
                                        "cooldown",       "dailyCapReached", "tooFast"};
    *out << names[static_cast<int>(decision.kind())];
    if (decision.kind() == CoachDecision::Kind::notYetRepeated)
        *out << "(count: " << decision.count() << ", needs: " << decision.needs() << ")";
}

namespace {

using test::TempDir;

constexpr const char* editor = "org.example.Editor";
constexpr double minutes = 60;
constexpr double hours = 3600;
constexpr double days = 86'400;
const double notANumber = std::numeric_limits<double>::quiet_NaN();

class CoachEngineTest : public testing::Test {
protected:
    // One mouse pick, recorded first and then put to the coach, as the application does.
    CoachDecision pickAndConsider(const std::string& command, double elapsed = 1.0) {
        store.record({editor, command, command, "⌘X", elapsed, now});
        return coach.consider(editor, command, elapsed);
    }
    void recordPicks(const std::string& command, int count, Date at) {
        for (int i = 0; i < count; ++i)
            store.record({editor, command, command, "⌘X", 1.0, at});
    }

    TempDir dir;
    Date now = Date(800'000'000);
    Clock clock = [this] { return now; };
    UsageStore store{dir / "usage.json", clock};
    CoachEngine coach{store, {}, clock};
};

TEST(CoachDecisionTest, EqualityComparesTheCaseAndTheCounts) {
    EXPECT_EQ(CoachDecision::notYetRepeated(1, 3), CoachDecision::notYetRepeated(1, 3));
    EXPECT_NE(CoachDecision::notYetRepeated(1, 3), CoachDecision::notYetRepeated(2, 3));
    EXPECT_NE(CoachDecision::notYetRepeated(1, 3), CoachDecision::notYetRepeated(1, 4));
    EXPECT_NE(CoachDecision::notYetRepeated(0, 0), CoachDecision::nudge());
    EXPECT_EQ(CoachDecision::cooldown(), CoachDecision::cooldown());
    EXPECT_NE(CoachDecision::cooldown(), CoachDecision::dailyCapReached());
}

// Each row sets up one situation for the command "copy" and names the one answer it must give; the rows
// that combine several reasons pin the order in which the tests run.
TEST_F(CoachEngineTest, DecisionOrder) {
    struct Row {
        const char* name;
        bool learned;
        int picks;                       // of copy within the last week, the current one included
        double elapsed;                  // of the current pick
        std::optional<double> nudgedAgo; // when copy was last nudged
        bool capFull;                    // six nudges in the last 24 hours, copy's own included
        CoachDecision expected;
    };
    const Row rows[] = {
        {"learned beats all", true, 3, 0.1, 1 * minutes, true, CoachDecision::alreadyLearned()},
        {"learned, slow and ready", true, 3, 2.0, {}, false, CoachDecision::alreadyLearned()},
        {"too fast beats the count", false, 0, 0.2, {}, false, CoachDecision::tooFast()},
        {"just under the minimum", false, 3, 0.449, {}, false, CoachDecision::tooFast()},
        {"exactly the minimum", false, 3, 0.45, {}, false, CoachDecision::nudge()},
        {"NaN is not too fast", false, 3, notANumber, {}, false, CoachDecision::nudge()},
        {"no picks", false, 0, 1.0, {}, false, CoachDecision::notYetRepeated(0, 3)},
        {"two picks", false, 2, 1.0, {}, false, CoachDecision::notYetRepeated(2, 3)},
        {"count beats cooldown and cap", false, 2, 1.0, 1 * minutes, true,
         CoachDecision::notYetRepeated(2, 3)},
        {"29 minutes after a nudge", false, 3, 1.0, 29 * minutes, false, CoachDecision::cooldown()},
        {"cooldown beats the cap", false, 3, 1.0, 29 * minutes, true, CoachDecision::cooldown()},
        {"clock went backwards", false, 3, 1.0, -1 * minutes, false, CoachDecision::cooldown()},
        {"30 minutes after a nudge", false, 3, 1.0, 30 * minutes, false, CoachDecision::nudge()},
        {"cap", false, 3, 1.0, {}, true, CoachDecision::dailyCapReached()},
        {"cap after the cooldown", false, 3, 1.0, 30 * minutes, true, CoachDecision::dailyCapReached()},
        {"ready", false, 3, 1.0, {}, false, CoachDecision::nudge()},
    };
    const Date start = now;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        now = start;
        UsageStore rowStore(dir / row.name, clock);
        CoachEngine rowCoach(rowStore, {}, clock);
        int nudges = 0;
        auto nudge = [&](const std::string& command, Date at) {
            now = at;
            // Picks a week before the nudge count then but not at start.
            for (int i = 0; i < 3; ++i)
                rowStore.record({editor, command, command, "⌘X", 1.0, at - CoachPolicy{}.window});
            ++nudges;
            return rowCoach.consider(editor, command, 1.0) == CoachDecision::nudge();
        };
        if (row.nudgedAgo) {
            ASSERT_TRUE(nudge("copy", start - *row.nudgedAgo));
        }
        while (row.capFull && nudges < CoachPolicy{}.dailyCap) {
            ASSERT_TRUE(nudge("other " + std::to_string(nudges), start - 2 * hours));
        }
        for (int i = 0; i < row.picks; ++i)
            rowStore.record({editor, "copy", "Copy", "⌘C", 1.0, start - 1 * minutes});
        if (row.learned)
            rowStore.markLearned(editor, "copy");

        now = start;
        EXPECT_EQ(rowCoach.decide(editor, "copy", row.elapsed), row.expected);
        EXPECT_EQ(rowCoach.consider(editor, "copy", row.elapsed), row.expected);
    }
}

TEST_F(CoachEngineTest, ThirdSlowPickWithinAWeekNudges) {
    recordPicks("copy", 5, now - 7 * days - 1); // too old to count
    EXPECT_EQ(pickAndConsider("copy"), CoachDecision::notYetRepeated(1, 3));
    EXPECT_EQ(pickAndConsider("copy"), CoachDecision::notYetRepeated(2, 3));
    EXPECT_EQ(pickAndConsider("copy"), CoachDecision::nudge());

    // Fast picks are turned down but still count toward the three.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pickAndConsider("paste", 0.1), CoachDecision::tooFast());
    EXPECT_EQ(pickAndConsider("paste"), CoachDecision::nudge());
}

TEST_F(CoachEngineTest, OnlyConsiderChangesTheEngine) {
    recordPicks("copy", 3, now);
    EXPECT_EQ(coach.decide(editor, "copy", 1.0), CoachDecision::nudge());
    EXPECT_EQ(coach.decide(editor, "copy", 1.0), CoachDecision::nudge());
    EXPECT_EQ(coach.consider(editor, "copy", 1.0), CoachDecision::nudge());
    EXPECT_EQ(coach.decide(editor, "copy", 1.0), CoachDecision::cooldown());

    // The same key in another application is another command.
    store.record({"org.example.Other", "copy", "Copy", "⌘C", 1.0, now});
    EXPECT_EQ(coach.decide("org.example.Other", "copy", 1.0), CoachDecision::notYetRepeated(1, 3));

    // Forgetting the usage log does not clear the engine's memory of nudges.
    store.reset();
    recordPicks("copy", 3, now);
    EXPECT_EQ(coach.consider(editor, "copy", 1.0), CoachDecision::cooldown());
    now = now + 30 * minutes;
    EXPECT_EQ(coach.consider(editor, "copy", 1.0), CoachDecision::nudge());
}

TEST_F(CoachEngineTest, DailyCapIsARolling24Hours) {
    const Date first = now;
    for (int i = 0; i < 7; ++i) {
        recordPicks("command " + std::to_string(i), 2, now);
        EXPECT_EQ(pickAndConsider("command " + std::to_string(i)),
                  i < 6 ? CoachDecision::nudge() : CoachDecision::dailyCapReached())
            << i;
        now = now + 5 * minutes;
    }
    now = first + 1 * days; // the first nudge is exactly 24 hours old: it still counts
    EXPECT_EQ(coach.consider(editor, "command 6", 1.0), CoachDecision::dailyCapReached());
    now = first + 1 * days + 1;
    EXPECT_EQ(coach.consider(editor, "command 6", 1.0), CoachDecision::nudge());
    // That nudge pruned the first; the other five are still within the day.
    recordPicks("command 7", 3, now);
    EXPECT_EQ(coach.consider(editor, "command 7", 1.0), CoachDecision::dailyCapReached());
}

TEST_F(CoachEngineTest, UsesTheGivenPolicy) {
    CoachPolicy policy;
    policy.repeatsBeforeNudging = 1;
    policy.minimumElapsed = 0;
    policy.dailyCap = 2;
    CoachEngine eager(store, policy, clock);
    const Date first = now;
    EXPECT_EQ(eager.policy().dailyCap, 2);
    recordPicks("copy", 1, now);
    EXPECT_EQ(eager.consider(editor, "copy", 0.0), CoachDecision::nudge());
    // A day later the first nudge is exactly 24 hours old: pruning keeps it, so the cap is reached.
    now = first + 1 * days;
    recordPicks("paste", 1, now);
    EXPECT_EQ(eager.consider(editor, "paste", 0.0), CoachDecision::nudge());
    recordPicks("cut", 1, now);
    EXPECT_EQ(eager.consider(editor, "cut", 0.0), CoachDecision::dailyCapReached());
}

} // namespace
} // namespace pellam
