#include "TimeFormat.h"

#include "L10n.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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

} // namespace
} // namespace pellam
