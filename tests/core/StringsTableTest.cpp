#include "StringsTable.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace pellam {
namespace {

using namespace std::string_literals;

TEST(StringsTableTest, ReadsPairsAroundCommentsAndEscapes) {
    const auto table = StringsTable::parse(R"(/* Header comment with "quotes" and = signs; */
// Line comment: "ignored" = "pair";
"Quit Pellam" = "Pellam beenden";
"%@m %@s"/* between */=   "%1$@ Min. %2$@ Sek.";"tight"="a;b=c"  ;
"escapes" = "say \"hi\" \\ back\nnew\tTab \'q\'";
"unicode" = "\u00e9\U20AC \uD83D\uDE00";
"multi
line" = "";
"Quit Pellam" = "later wins";
)");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->entries().size(), 6u);
    EXPECT_EQ(*table->find("Quit Pellam"), "later wins");
    EXPECT_EQ(*table->find("%@m %@s"), "%1$@ Min. %2$@ Sek.");
    EXPECT_EQ(*table->find("tight"), "a;b=c");
    EXPECT_EQ(*table->find("escapes"), "say \"hi\" \\ back\nnew\tTab 'q'");
    EXPECT_EQ(*table->find("unicode"), "\u00e9\u20ac \U0001F600");
    EXPECT_EQ(*table->find("multi\nline"), "");
    EXPECT_EQ(table->find("missing"), nullptr);
}

TEST(StringsTableTest, AcceptsEmptyAndCommentOnlyInput) {
    for (const char* input : {"", "  \n\t", "/* nothing */ // here", "// last line without newline"}) {
        const auto table = StringsTable::parse(input);
        ASSERT_TRUE(table) << input;
        EXPECT_TRUE(table->entries().empty());
    }
}

TEST(StringsTableTest, RefusesMalformedInput) {
    const std::string cases[] = {
        R"("key" = "value)",             // unterminated value
        R"("key = "value";)",            // key swallows the quote, then garbage
        R"("key" = "value")",            // missing semicolon at the end
        R"("a" = "1" "b" = "2";)",       // missing semicolon between pairs
        R"("key" "value";)",             // missing '='
        R"("key" = ;)",                  // missing value
        R"(key = "value";)",             // unquoted key
        R"("key" = "value";;)",          // stray semicolon
        R"("key" = "value"; garbage)",   // trailing garbage
        R"(/* never closed "a" = "b";)", // unterminated comment
        R"("a" = "bad \x escape";)",     // unknown escape
        R"("a" = "short \u12";)",        // short \u escape
        R"("a" = "\uZZZZ";)",            // not hex
        R"("a" = "\uD800";)",            // lone high surrogate
        R"("a" = "\uDC00";)",            // lone low surrogate
        R"("a" = "\uD800\u0041";)",      // high surrogate without its low half
        R"("a" = "ends in backslash\)",  // escape at the end of input
        "\"a\" = \"\xC3\x28\";",         // invalid UTF-8 continuation
        "\"a\" = \"\xC0\xAF\";",         // overlong UTF-8
        "\"a\" = \"\xED\xA0\x80\";",     // UTF-8-encoded surrogate
        "\"a\" = \"\xF4\x90\x80\x80\";", // above U+10FFFF
        "\"a\" = \"\xE2\x82\";",         // truncated sequence
        "\x00\x01\x02\xFF garbage"s,     // binary garbage
    };
    for (const auto& input : cases) {
        EXPECT_FALSE(StringsTable::parse(input)) << input;
    }
}

// "a" = "é"; in UTF-16 with a byte-order mark, as older translation tools write it.
std::string utf16(bool bigEndian) {
    const std::u16string text = u"\"a\" = \"\u00e9\U0001F600\";";
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

TEST(StringsTableTest, DecodesByteOrderMarks) {
    for (const auto& input : {utf16(false), utf16(true), "\xEF\xBB\xBF\"a\" = \"\u00e9\U0001F600\";"s}) {
        const auto table = StringsTable::parse(input);
        ASSERT_TRUE(table);
        EXPECT_EQ(*table->find("a"), "\u00e9\U0001F600");
    }
    auto odd = utf16(false);
    odd += 'x';
    EXPECT_FALSE(StringsTable::parse(odd));
    auto loneSurrogate = utf16(false);
    loneSurrogate += "\x00\xD8"s; // high surrogate at the very end
    EXPECT_FALSE(StringsTable::parse(loneSurrogate));
}

TEST(StringsTableTest, RefusesInputOverTheSizeCap) {
    const std::string pair = R"("a" = "b";)";
    std::string atCap = pair + std::string(StringsTable::maxBytes - pair.size(), ' ');
    EXPECT_TRUE(StringsTable::parse(atCap));
    atCap += ' ';
    EXPECT_FALSE(StringsTable::parse(atCap));
}

TEST(StringsTableTest, LoadsFilesAndFailsOnMissingOnes) {
    test::TempDir dir;
    const auto file = dir.write("Localizable.strings", R"("Quit Pellam" = "Pellam beenden";)");
    const auto table = StringsTable::load(file);
    ASSERT_TRUE(table);
    EXPECT_EQ(*table->find("Quit Pellam"), "Pellam beenden");

    EXPECT_FALSE(StringsTable::load(dir.path() / "missing.strings"));
    EXPECT_FALSE(StringsTable::load(dir.path())); // a folder
    EXPECT_FALSE(StringsTable::load(dir.write("big.strings", std::string(StringsTable::maxBytes + 1, ' '))));
}

} // namespace
} // namespace pellam
