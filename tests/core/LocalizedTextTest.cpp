#include "LocalizedText.h"

#include <gtest/gtest.h>

namespace pellam {
namespace {

TEST(LocalizedTextTest, FormatsPlaceholders) {
    struct Case {
        const char* pattern;
        std::vector<std::string> arguments;
        const char* expected;
    };
    const Case cases[] = {
        {"%@m %@s", {"5", "07"}, "5m 07s"},
        {"%d of %ld, %lld left", {"1", "2", "3"}, "1 of 2, 3 left"},
        {"%2$@ s und %1$@ min", {"5", "07"}, "07 s und 5 min"},
        {"%1$@ and again %1$@", {"x"}, "x and again x"},
        {"%2$lld then %1$d", {"a", "b"}, "b then a"},
        {"100%% sure, %@%%", {"50"}, "100% sure, 50%"},
        {"%@ + %@ = %@", {"1"}, "1 +  = "}, // placeholders with no argument left insert nothing
        {"%3$@!", {"a", "b"}, "!"},         // position past the arguments
        {"%@ %f %x %5d %s", {"a", "b"}, "a %f %x %5d %s"},     // unknown conversions stay as written
        {"%0$@ %99999999999$@", {"a"}, "%0$@ %99999999999$@"}, // no argument 0; too many digits
        {"%1$", {"a"}, "%1$"},
        {"trailing %", {}, "trailing %"},
        {"%@", {"%@ %1$@ %%"}, "%@ %1$@ %%"}, // values are inserted, never read as patterns
        {"%%@", {"a"}, "%@"},
        {"", {"a"}, ""},
        {"no placeholders", {"a"}, "no placeholders"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LocalizedText::format(c.pattern, c.arguments), c.expected) << c.pattern;
    }
}

TEST(LocalizedTextTest, CarriesKeyAndArguments) {
    const LocalizedText literal = "Quit Pellam";
    EXPECT_EQ(literal.key(), "Quit Pellam");
    EXPECT_TRUE(literal.arguments().empty());

    const LocalizedText pattern("%@m %@s", {"5", "07"});
    EXPECT_EQ(pattern.key(), "%@m %@s");
    EXPECT_EQ(pattern.arguments(), (std::vector<std::string>{"5", "07"}));
}

} // namespace
} // namespace pellam
