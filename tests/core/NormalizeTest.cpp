#include "Normalize.h"

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace pellam {

namespace {

struct TitleCase {
    const char* title;
    const char* key;
};

std::ostream& operator<<(std::ostream& out, const TitleCase& c) {
    return out << '"' << c.title << '"';
}

class NormalizeCommand : public testing::TestWithParam<TitleCase> {};

TEST_P(NormalizeCommand, GivesTheMatchingKey) {
    EXPECT_EQ(Normalize::command(GetParam().title), GetParam().key);
}

// Titles as applications write them.
INSTANTIATE_TEST_SUITE_P(
    Titles, NormalizeCommand,
    testing::Values(TitleCase{"  Save As…  ", "save as"}, TitleCase{"Open Recent ▸", "open recent"},
                    TitleCase{"Zoom In ⌘+", "zoom in"}, TitleCase{"Export (PDF)", "export"},
                    TitleCase{"(Untitled)", "(untitled)"}, TitleCase{"Café", "cafe"},
                    TitleCase{"New   Tab", "new tab"}, TitleCase{"Go to...", "go to"},
                    TitleCase{"Next › ›", "next"}, TitleCase{"…", ""}, TitleCase{"New\tTab", "newtab"}));

INSTANTIATE_TEST_SUITE_P(
    Ascii, NormalizeCommand,
    testing::Values(TitleCase{"", ""}, TitleCase{"   ", ""}, TitleCase{"(", "("}, TitleCase{"a (", "a"},
                    TitleCase{"a)", "a)"}, TitleCase{"(a (b)", "(a (b)"},
                    TitleCase{" (Untitled)", "(untitled)"}, TitleCase{"Print:", "print"},
                    TitleCase{"Save As.:", "save as"}, TitleCase{"Open ...", "open"}, TitleCase{"...", ""},
                    TitleCase{"Next >", "next"}, TitleCase{"Hello\r\n", "hello"},
                    TitleCase{"A\x01"
                              "B",
                              "ab"},
                    TitleCase{"Zoom\nIn", "zoomin"}, TitleCase{"Zoom \x7F In", "zoom in"},
                    TitleCase{"SHOUT", "shout"}, TitleCase{"Go to... (twice)", "go to"},
                    TitleCase{"Find (Next) ...", "find"}));

INSTANTIATE_TEST_SUITE_P(
    Unicode, NormalizeCommand,
    testing::Values(TitleCase{"Café öffnen…", "cafe offnen"}, TitleCase{"Cafe\u0301", "cafe"},
                    TitleCase{"Größe ändern", "große andern"},
                    TitleCase{"Exporter en PDF…", "exporter en pdf"}, TitleCase{"ÉDITER", "editer"},
                    TitleCase{"Ｆｉｌｅ", "file"}, TitleCase{"ＦＩＬＥ", "file"},
                    TitleCase{"\u3000Ｎｅｗ\u3000\u3000Ｔａｂ\u3000", "new tab"},
                    TitleCase{"Zoom\u200DIn", "zoomin"},             // zero-width joiner (Cf) removed
                    TitleCase{"\u200EUndo\u200F", "undo"},           // direction marks
                    TitleCase{"Soft\u00ADhyphen", "softhyphen"},     // soft hyphen (Cf)
                    TitleCase{"Save\u00A0As", "save as"},            // no-break space is white space
                    TitleCase{"Line\u2028Break", "line break"},      // line separator
                    TitleCase{"Save…\u0301", "save…"},               // ellipsis + mark is another character
                    TitleCase{"Copy ⌘\u0301C", "copy ⌘c"},           // ⌘ + mark does not start a shortcut
                    TitleCase{"(\u0301Untitled) (x)", "(untitled)"}, // "(" + mark is not "("
                    TitleCase{"Ｐｒｉｎｔ．", "print."}, // the full-width stop is not a trailing mark
                    TitleCase{"½ Size", "½ size"},       // only width variants fold, not fractions
                    TitleCase{"\uFB01le", "\uFB01le"},   // nor ligatures
                    TitleCase{"İstanbul", "istanbul"},   // dotted capital I: lower-case, then the dot goes
                    TitleCase{"ΣΟΦΟΣ", "σοφος"},         // final sigma
                    TitleCase{"ｶﾞｲﾄﾞ", "カイト"},        // half-width katakana and voiced marks
                    TitleCase{"ガイド", "カイト"},       // the same text in full-width katakana
                    TitleCase{"한글 보기", "한글 보기"}, // Hangul comes back composed
                    TitleCase{"🇩🇪 Deutsch ▶", "🇩🇪 deutsch"}, TitleCase{"Zoom In ⇧⌘+", "zoom in"},
                    TitleCase{"Ausschneiden ⌃X", "ausschneiden"}, TitleCase{"Nächste ›", "nachste"},
                    TitleCase{"Enregistrer sous…\t", "enregistrer sous"},
                    TitleCase{"\xFF\xFEOpen", "\uFFFD\uFFFDopen"}));

TEST(Normalize, AsciiShortcutMatchesTheFullPath) {
    // Every ASCII class the steps treat differently, NUL included.
    const std::string alphabet(" \t\r\n\v\f(.:>)aZz9-\x01\x1F\x7F\0", 20);
    std::mt19937 random(20240501);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 12);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        for (int n = length(random); n > 0; --n)
            text += alphabet[pick(random)];
        ASSERT_EQ(detail::normalizeCommandAscii(text), detail::normalizeCommandUnicode(text))
            << testing::PrintToString(text);
    }
    for (const char* title : {"  Save As…  ", "Go to...", "(Untitled)", "New\tTab", "Export (PDF)"}) {
        EXPECT_EQ(Normalize::command(title), detail::normalizeCommandUnicode(title));
    }
}

// The local cluster test of steps 1, 3 and 5 against ICU's grapheme break iterator.
TEST(Normalize, WholeCharacterAgreesWithTheBreakIterator) {
    const std::vector<UChar32> special = {0x2026, '.', 0x25B8, 0x25B6, 0x203A, '>',
                                          ':',    '(', 0x2318, 0x2325, 0x2303, 0x21E7};
    for (UChar32 c : special)
        EXPECT_EQ(u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK), U_GCB_OTHER) << c;
    std::vector<UChar32> alphabet = special;
    for (UChar32 c : {UChar32('a'), UChar32(' '), UChar32('\r'), UChar32('\n'), UChar32(0x0301),
                      UChar32(0x200D), UChar32(0x0600), UChar32(0x0903), UChar32(0x0E33), UChar32(0xFE0F),
                      UChar32(0x1F3FB), UChar32(0x1F600), UChar32(0x2764), UChar32(0x1F1E9), UChar32(0x1100),
                      UChar32(0x1161), UChar32(0xAC00), UChar32(0x0009)})
        alphabet.push_back(c);

    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    ASSERT_TRUE(U_SUCCESS(status));
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(1, 9);
    int checked = 0;
    for (int round = 0; round < 20000; ++round) {
        icu::UnicodeString text;
        for (int n = length(random); n > 0; --n)
            text.append(alphabet[pick(random)]);
        std::uniform_int_distribution<std::int32_t> cut(0, text.length());
        std::int32_t begin = cut(random);
        std::int32_t end = cut(random);
        if (begin > end)
            std::swap(begin, end);
        // Keep the window on code-point boundaries.
        if (begin > 0 && U16_IS_TRAIL(text[begin]))
            --begin;
        if (end < text.length() && U16_IS_TRAIL(text[end]))
            ++end;
        const icu::UnicodeString window(text, begin, end - begin);
        iterator->setText(window);
        for (std::int32_t i = begin; i < end; ++i) {
            if (std::find(special.begin(), special.end(), UChar32(text[i])) == special.end())
                continue;
            const bool expected = iterator->isBoundary(i - begin) && iterator->isBoundary(i + 1 - begin);
            ASSERT_EQ(detail::isWholeCharacter(text.getBuffer(), begin, end, i), expected)
                << "window " << begin << ".." << end << " at " << i;
            ++checked;
        }
    }
    EXPECT_GT(checked, 10000);
}

TEST(Normalize, SameKeyFromEveryThread) {
    const std::vector<std::string> titles = {"Café öffnen…", "Ｆｉｌｅ", "Save As…", "Cafe\u0301 ▸", "ｶﾞｲﾄﾞ"};
    std::vector<std::string> expected;
    for (const auto& t : titles)
        expected.push_back(Normalize::command(t));
    std::vector<std::thread> threads;
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                const std::size_t k = static_cast<std::size_t>(i) % titles.size();
                if (Normalize::command(titles[k]) != expected[k] || !Normalize::isPlausibleCommand(titles[k]))
                    ++mismatches[static_cast<std::size_t>(t)];
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

struct PlausibleCase {
    std::string text;
    bool plausible;
};

class IsPlausibleCommand : public testing::TestWithParam<PlausibleCase> {};

TEST_P(IsPlausibleCommand, CountsUserPerceivedCharacters) {
    EXPECT_EQ(Normalize::isPlausibleCommand(GetParam().text), GetParam().plausible)
        << testing::PrintToString(GetParam().text);
}

std::string repeated(const std::string& piece, int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += piece;
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Normalize, IsPlausibleCommand,
    testing::Values(PlausibleCase{"", false}, PlausibleCase{"a", false}, PlausibleCase{"ab", true},
                    PlausibleCase{repeated("a", 60), true}, PlausibleCase{repeated("a", 61), false},
                    PlausibleCase{"é", false}, PlausibleCase{"e\u0301", false},
                    PlausibleCase{"e\u0301e\u0301", true}, PlausibleCase{repeated("é", 60), true},
                    PlausibleCase{repeated("é", 61), false},
                    PlausibleCase{repeated("e\u0301", 60), true}, // 120 scalars
                    PlausibleCase{repeated("e\u0301", 61), false}, PlausibleCase{"\r\n", false},
                    PlausibleCase{"\r\nx", true}, PlausibleCase{"🇩🇪", false}, PlausibleCase{"🇩🇪🇫🇷", true}));

} // namespace
} // namespace pellam
