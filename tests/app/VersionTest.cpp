#include "update/Version.h"

#include <gtest/gtest.h>

#include <compare>
#include <string>

namespace pellam {
namespace {

struct Comparison {
    std::string a;
    std::string b;
    std::strong_ordering expected;
};

class VersionOrder : public testing::TestWithParam<Comparison> {};

TEST_P(VersionOrder, ComparesAsReleasesAreNumbered) {
    const auto& [a, b, expected] = GetParam();
    const auto x = Version::parse(a);
    const auto y = Version::parse(b);
    ASSERT_TRUE(x && y) << a << " / " << b;
    EXPECT_TRUE((*x <=> *y) == expected) << a << " against " << b;
    // The same pair the other way round gives the opposite answer.
    EXPECT_TRUE((*y <=> *x) == (0 <=> (*x <=> *y))) << b << " against " << a;
}

INSTANTIATE_TEST_SUITE_P(
    Table, VersionOrder,
    testing::Values(Comparison{"1.10", "1.9", std::strong_ordering::greater},
                    Comparison{"1.0", "1.0.0", std::strong_ordering::equal},
                    Comparison{"2", "1.99.99", std::strong_ordering::greater},
                    Comparison{"1.2.1", "1.2", std::strong_ordering::greater},
                    Comparison{"01.2", "1.2", std::strong_ordering::equal},
                    Comparison{"v1.3", "1.3.0", std::strong_ordering::equal},
                    Comparison{" 1.3\n", "1.3", std::strong_ordering::equal},
                    Comparison{"1.2+build.7", "1.2", std::strong_ordering::equal},
                    // A labelled version leads up to its release and follows the one before.
                    Comparison{"1.2-beta", "1.2", std::strong_ordering::less},
                    Comparison{"1.2b3", "1.2.0", std::strong_ordering::less},
                    Comparison{"1.2-beta", "1.1.9", std::strong_ordering::greater},
                    Comparison{"1.2.1-alpha", "1.2", std::strong_ordering::greater},
                    Comparison{"1.2-rc1", "1.2-beta9", std::strong_ordering::greater},
                    Comparison{"1.2-beta10", "1.2-beta2", std::strong_ordering::greater},
                    Comparison{"1.2-beta", "1.2-beta1", std::strong_ordering::less},
                    Comparison{"1.2-Beta", "1.2.beta", std::strong_ordering::equal}));

TEST(Version, RefusesTextThatIsNoVersion) {
    for (const char* text : {"", "   ", "beta", "v", "-1", "+1.0", "1..2", "1.2.", "1.2-", "1.2 beta",
                             "1.2-be ta", "18446744073709551616", "1.<script>"}) {
        EXPECT_FALSE(Version::parse(text)) << '"' << text << '"';
    }
}

} // namespace
} // namespace pellam
