#include "TimeFormat.h"

#include "L10n.h"
#include "support/ShippedTables.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>

namespace pellam {
namespace {

class TimeFormatTest : public testing::Test {
protected:
    TimeFormatTest() {
        const Bundle base(dir.path());
        L10n::setBundleProvider([base] { return base; });
        L10n::setSelectedIdentifier([this] { return selected; });
    }
    ~TimeFormatTest() override { L10n::resetForTesting(); }

    test::TempDir dir;
    std::optional<std::string> selected;
};

TEST_F(TimeFormatTest, UntranslatedDurations) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const std::pair<double, const char*> cases[] = {
        {0, "0s"},
        {0.9, "0s"},
        {-5, "0s"},
        {42.7, "42s"},
        {59.999, "59s"},
        {60, "1m 00s"},
        {307, "5m 07s"},
        {3599, "59m 59s"},
        {3600, "1h 00m"},
        {7325, "2h 02m"},
        {360000, "100h 00m"},
        {std::nan(""), "0s"},
        {-inf, "0s"},
        // From 2^63 on, and at +inf, the count stops at the largest 64-bit integer.
        {inf, "2562047788015215h 30m"},
        {1e300, "2562047788015215h 30m"},
        {9223372036854775808.0, "2562047788015215h 30m"},
        {9223372036854774784.0, "2562047788015215h 13m"}, // the largest double below 2^63, exact
    };
    for (const auto& [seconds, expected] : cases) {
        EXPECT_EQ(TimeFormat::duration(seconds), expected) << seconds;
    }
}

TEST_F(TimeFormatTest, ATranslationMayMoveTheValuesAndKeepsThePadding) {
    dir.write("xx.lproj/Localizable.strings", R"(
        "%@s" = "%@ Sek.";
        "%@m %@s" = "%2$@ Sek. nach %1$@ Min.";
        "%@h %@m" = "%1$@:%2$@ Std.";
    )");
    selected = "xx";
    EXPECT_EQ(TimeFormat::duration(7), "7 Sek.");
    EXPECT_EQ(TimeFormat::duration(307), "07 Sek. nach 5 Min.");
    EXPECT_EQ(TimeFormat::duration(3900), "1:05 Std.");
}

TEST_F(TimeFormatTest, TheHoldDelayRoundsToHundredthsInItsShortestForm) {
    const std::pair<double, const char*> cases[] = {
        {0.25, "0.25s"}, {0.3, "0.3s"}, {1, "1s"}, {0.1 + 4 * 0.05, "0.3s"}, {0.125, "0.13s"}, {1.5, "1.5s"},
    };
    for (const auto& [seconds, label] : cases) {
        EXPECT_EQ(TimeFormat::delay(seconds), label) << seconds;
    }
}

// Each shipped language writes its own decimal sign, grouping and units, with the space (a no-break one in
// German and French) its typography puts before a unit.
TEST(ShippedTimeFormatTest, NumbersAndUnitsAreWrittenTheLanguagesWay) {
    test::ShippedTables tables;
    const std::tuple<const char*, const char*, const char*, const char*> cases[] = {
        // language, delay(0.25), duration(42), duration(1234 h 5 min)
        {"en", "0.25s", "42s", "1,234h 05m"},
        {"de", "0,25\u00A0s", "42\u00A0s", "1.234\u00A0h 05\u00A0min"},
        {"fr", "0,25\u00A0s", "42\u00A0s", "1\u202F234\u00A0h 05\u00A0min"},
        {"es", "0,25 s", "42 s", "1234 h 05 min"}, // Spanish groups from five digits on
        {"ja", "0.25\u79D2", "42\u79D2", "1,234\u6642\u959305\u5206"},
        {"zh-Hans", "0.25\u79D2", "42\u79D2", "1,234\u5C0F\u65F605\u5206"},
    };
    for (const auto& [language, delay, seconds, hours] : cases) {
        tables.use(language);
        EXPECT_EQ(TimeFormat::delay(0.25), delay) << language;
        EXPECT_EQ(TimeFormat::duration(42), seconds) << language;
        EXPECT_EQ(TimeFormat::duration(1234 * 3600 + 5 * 60 + 9), hours) << language;
    }
    tables.use("de");
    EXPECT_EQ(TimeFormat::delay(1), "1\u00A0s");
    EXPECT_EQ(TimeFormat::delay(1.5), "1,5\u00A0s");
}

} // namespace
} // namespace pellam
