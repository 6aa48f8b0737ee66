#include "platform/linux/bundles/FluentBundle.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace pellam::platform {
namespace {

using namespace std::literals;

struct Case {
    std::string_view ftl;
    const char* id;
    const char* attribute;
    std::optional<std::string> expected;
};

template <std::size_t N> void expectFormats(const Case (&cases)[N]) {
    for (const auto& c : cases) {
        FluentBundle bundle;
        ASSERT_TRUE(bundle.add(c.ftl)) << c.ftl;
        EXPECT_EQ(bundle.format(c.id, c.attribute), c.expected)
            << c.ftl << "\n(" << c.id << " ." << c.attribute << ")";
    }
}

// Values and attributes, over one line or many, with the indent common to the lines taken away.
TEST(FluentBundle, FormatsValuesAndAttributes) {
    const Case cases[] = {
        {"a = Hello", "a", "", "Hello"},
        {"a = Hello   \n", "a", "", "Hello"},
        {"a = New Tab\n    .label = New Tab…\n    .accesskey = T", "a", "accesskey", "T"},
        {"a = x\n    .label = New Tab", "a", ".label", "New Tab"},
        {"a =\n    .label = Only attributes", "a", "", std::nullopt},
        {"a =\n    .label = Only attributes", "a", "key", std::nullopt},
        {"a = x\n    .label = first\n    .label = second", "a", "label", "first"},
        {"a = x", "b", "", std::nullopt},
        {"-term = A term is not a message", "-term", "", std::nullopt},
        // Continuation lines: blank lines kept, the common indent removed, the first line's text not counted.
        {"a =\n    one\n      two\n\n    three\n", "a", "", "one\n  two\n\nthree"},
        {"a = one\n        two\n        three", "a", "", "one\ntwo\nthree"},
        {"a =\n\n\n    starts late", "a", "", "starts late"},
        {"a = one\n  two\nb = next", "a", "", "one\ntwo"},
        // A line starting with "[", "*" or "." (after its indent) ends the pattern; "." starts an attribute.
        {"a = one\n    .two = 2", "a", "", "one"},
        {"a = one\n    .two = 2", "a", "two", "2"},
        {"a = one\n    two.three", "a", "", "one\ntwo.three"},
        // Not indented: the next entry.
        {"a = one\ntwo = 2", "a", "", "one"},
        // Line ends as Windows writes them, and a byte-order mark.
        {"\xef\xbb\xbf"
         "a = one\r\n    two\r\n    .label = L\r\n",
         "a", "", "one\ntwo"},
        {"\xef\xbb\xbf"
         "a = one\r\n    two\r\n    .label = L\r\n",
         "a", "label", "L"},
        // Comments, at any level, anywhere between entries.
        {"# c\n## group\n### file\n#\na = x\n# after", "a", "", "x"},
        // Bytes are kept as they are: NUL, invalid UTF-8, a lone CR, tabs.
        {"a = x\0y\xff\xfe z\r\tw"sv, "a", "", std::string("x\0y\xff\xfe z\r\tw"sv)},
    };
    expectFormats(cases);
}

// Placeables: literals, references, variables and functions, written as Gecko writes them when the
// program gives no arguments; no isolation marks around them.
TEST(FluentBundle, ResolvesPlaceables) {
    const char* brand = "-brand-short-name = Firefox\n"
                        "    .gender = masculine\n"
                        "-brand-product-name =\n"
                        "    { $case ->\n"
                        "        [gen] Firefoxes\n"
                        "       *[nom] Firefox\n"
                        "    }\n"
                        "other = Other\n"
                        "    .label = Other label\n"
                        "attributes-only =\n"
                        "    .label = L\n";
    const auto with = [brand](const std::string& message) { return std::string(brand) + message; };
    const std::string cases[][2] = {
        {R"(a = { "" }x{ "{" }{ "}" })", "x{}"},
        {R"(a = { "\"quoted\" \\ back" })", R"("quoted" \ back)"},
        {R"(a = { "\u0041\u00e9\U01F600" })", "A\xc3\xa9\xf0\x9f\x98\x80"},
        // A lone surrogate would not be UTF-8.
        {R"(a = { "\uD800" })", "\xef\xbf\xbd"},
        {"a = { 42 } and { -1.50 }", "42 and -1.50"},
        {"a = { { { \"nested\" } } }", "nested"},
        {"a = Set { -brand-short-name } as Default", "Set Firefox as Default"},
        {"a = { other } / { other.label }", "Other / Other label"},
        {"a = { -brand-product-name(case: \"gen\") } and { -brand-product-name }", "Firefoxes and Firefox"},
        {"a = Close { $tabCount } Tabs", "Close {$tabCount} Tabs"},
        {"a = { NUMBER($n) } { NUMBER(7) } { DATETIME($d) }", "{NUMBER($n)} 7 {DATETIME($d)}"},
        {"a = { FOO() } { PLATFORM() }", "{FOO()} linux"},
        {"a = { nope } { nope.label } { other.nope } { attributes-only } { -nope }",
         "{nope} {nope.label} {other.nope} {attributes-only} {-nope}"},
        {"a =\n    { -brand-short-name }\n    text", "Firefox\ntext"},
    };
    for (const auto& [message, expected] : cases) {
        FluentBundle bundle;
        ASSERT_TRUE(bundle.add(with(message)));
        EXPECT_EQ(bundle.format("a"), expected) << message;
    }
}

// A select expression takes the variant its selector names, else the default: plural categories need a
// number the program has not given.
TEST(FluentBundle, SelectsVariants) {
    const char* terms = "-brand-short-name = Firefox\n    .gender = feminine\n-no-gender = X\n";
    const auto select = [terms](const std::string& selector, const std::string& variants) {
        FluentBundle bundle;
        bundle.add(std::string(terms) + "a = { " + selector + " ->\n" + variants + "}\n");
        return bundle.format("a");
    };
    const std::string cases[][3] = {
        {"$n", "  [one] one\n *[other] other\n", "other"},
        {"NUMBER($n)", "  [0] zero\n *[other] many\n", "many"},
        {"PLATFORM()", "  [linux] L\n  [macos] M\n *[other] O\n", "L"},
        {"PLATFORM()", "  [windows] Exit\n *[other] Quit\n", "Quit"},
        {"-brand-short-name.gender", "  [masculine] m\n  [feminine] f\n *[other] o\n", "f"},
        {"-no-gender.gender", "  [feminine] f\n *[other] o\n", "o"},
        {"1", "  [1] exact\n *[other] o\n", "exact"},
        {"3", "  [1] exact\n *[other] o\n", "o"},
        {"1.0", "  [1] exact\n *[other] o\n", "exact"},
        {"\"b\"", "  [a] A\n  [b] B\n *[c] C\n", "B"},
        // Variants over lines, and selects within variants.
        {"$n", " *[other]\n      many\n      lines\n", "many\nlines"},
        {"$n",
         " *[other] { PLATFORM() ->\n"
         "      [linux] inner\n"
         "     *[other] x\n"
         "  } done\n",
         "inner done"},
    };
    for (const auto& [selector, variants, expected] : cases) {
        EXPECT_EQ(select(selector, variants), expected) << selector << "\n" << variants;
    }
}

// Each entry that does not parse is left out, up to the next line that can start one; the ones around it
// are kept, and an id keeps its first definition, in one file or across files.
// The program gives some messages arguments in the markup (data-l10n-args): a number picks its variant.
TEST(FluentBundle, TakesTheArgumentsTheProgramGives) {
    FluentBundle bundle;
    ASSERT_TRUE(bundle.add(R"(close =
    .label =
        { $tabCount ->
            [1] Close Tab
           *[other] Close { $tabCount } Tabs
        }
greet = Hello, { $who }
)"));
    using Argument = FluentBundle::Argument;
    EXPECT_EQ(bundle.format("close", "label", {Argument{"tabCount", "1", true}}), "Close Tab");
    EXPECT_EQ(bundle.format("close", "label", {Argument{"tabCount", "3", true}}), "Close 3 Tabs");
    // A text is no number, and without arguments the variable shows as Fluent shows it.
    EXPECT_EQ(bundle.format("close", "label", {Argument{"tabCount", "1", false}}), "Close 1 Tabs");
    EXPECT_EQ(bundle.format("close", "label"), "Close {$tabCount} Tabs");
    EXPECT_EQ(bundle.format("greet", {}, {Argument{"who", "Ada", false}}), "Hello, Ada");
}

TEST(FluentBundle, SkipsJunkAndKeepsFirstDefinitions) {
    const char* junk[] = {
        "a = { unterminated\n",
        "a = stray } brace\n",
        "a = { $n ->\n   [one] no default\n}\n",
        "a = { $n ->\n  *[one] x\n  *[other] two defaults\n}\n",
        "a = { $n -> *[other] variants need their own lines }\n",
        "a = { -term.attribute }\n",
        "a = { other ->\n *[x] messages are no selectors\n}\n",
        "a = { -term ->\n *[x] nor is a term's value\n}\n",
        "a = { lower() }\n",
        "a = { NUMBER(style: \"x\", $n) }\n",
        "a = { \"unclosed }\n",
        "a = { \"\\q\" }\n",
        "a = { \"\\u12\" }\n",
        "a = { 1. }\n",
        "a =\n",
        "a =\n    .label =\n",
        "-term =\n    .attribute = a term needs a value\n",
        "#comment without its space\n",
        "# a comment ends what went before\n   indented\n",
        "a = { a\n       b }\n",
    };
    for (const char* entry : junk) {
        FluentBundle bundle;
        const auto added = bundle.add(std::string("before = B\n") + entry + "after = A\n");
        ASSERT_TRUE(added);
        EXPECT_EQ(added->junk, 1u) << entry;
        EXPECT_EQ(added->entries, 2u) << entry;
        EXPECT_EQ(bundle.format("before"), "B") << entry;
        EXPECT_EQ(bundle.format("after"), "A") << entry;
        EXPECT_FALSE(bundle.format("a")) << entry;
    }

    // An unclosed placeable may run over lines; the junk ends at the first entry it reached.
    FluentBundle bundle;
    auto added = bundle.add("a = { b\nc = C\n-t = T\nc = second\n");
    ASSERT_TRUE(added);
    EXPECT_EQ(added->junk, 1u);
    EXPECT_EQ(added->entries, 2u);
    EXPECT_EQ(added->skipped, 1u);
    EXPECT_EQ(bundle.format("c"), "C");
    added = bundle.add("c = third\nd = { -t }\n-t = other\n");
    EXPECT_EQ(added->entries, 1u);
    EXPECT_EQ(added->skipped, 2u);
    EXPECT_EQ(bundle.format("c"), "C");
    EXPECT_EQ(bundle.format("d"), "T");
}

// What another program ships is untrusted: cycles, nesting, expansion and size are bounded, and no
// input makes the reader fault or loop.
TEST(FluentBundle, BoundsWhatItReads) {
    FluentBundle bundle;
    bundle.add("a = { b }\nb = x{ a }\nself = { self.label }\n    .label = { self }\n");
    EXPECT_EQ(bundle.format("a"), "x{???}");
    EXPECT_EQ(bundle.format("self"), "{???}");

    // Nesting past the bound is junk, however deep.
    for (const std::size_t depth : {30u, 100000u}) {
        FluentBundle nested;
        const auto added =
            nested.add("a = " + std::string(depth, '{') + "\"x\"" + std::string(depth, '}') + "\nb = " +
                       [depth] {
                           std::string calls;
                           for (std::size_t i = 0; i < depth; ++i) {
                               calls += "NUMBER(";
                           }
                           return "{ " + calls + "1" + std::string(depth, ')') + " }";
                       }() +
                       "\nc = C\n");
        ASSERT_TRUE(added);
        EXPECT_EQ(nested.format("a"), depth == 30 ? std::optional<std::string>("x") : std::nullopt);
        EXPECT_EQ(nested.format("b"), depth == 30 ? std::optional<std::string>("1") : std::nullopt);
        EXPECT_EQ(nested.format("c"), "C");
    }

    // A long chain of references, an expansion that doubles at each step, and a text past a few KB give up.
    std::string chain = "m0 = end\n";
    std::string doubling = "d0 = {\"\"}\n";
    for (int i = 1; i <= 60; ++i) {
        chain += "m" + std::to_string(i) + " = { m" + std::to_string(i - 1) + " }\n";
        doubling += "d" + std::to_string(i) + " = { d" + std::to_string(i - 1) + " }{ d" +
                    std::to_string(i - 1) + " }\n";
    }
    FluentBundle bounded;
    bounded.add(chain + doubling + "long = " + std::string(5000, 'x') +
                "\nshort = " + std::string(4000, 'x') + "\ntwice = { short }{ short }\n");
    EXPECT_EQ(bounded.format("m10"), "end");
    EXPECT_FALSE(bounded.format("m60"));
    EXPECT_EQ(bounded.format("d5"), "");
    EXPECT_FALSE(bounded.format("d60"));
    EXPECT_FALSE(bounded.format("long"));
    EXPECT_TRUE(bounded.format("short"));
    EXPECT_FALSE(bounded.format("twice"));

    // More than any message file could be is refused whole; a file of more parts than any message file
    // has gives junk past them; a bundle stops growing at its bound.
    FluentBundle huge;
    EXPECT_FALSE(huge.add("a = x\n" + std::string(5 << 20, '#')));
    EXPECT_FALSE(huge.format("a"));
    std::string attributes = "before = B\na = x\n";
    for (int i = 0; i < 200000; ++i) {
        attributes += "    .b = x\n";
    }
    auto added = huge.add(attributes + "c = C\n");
    ASSERT_TRUE(added);
    EXPECT_EQ(added->entries, 1u);
    EXPECT_EQ(added->junk, 2u);
    EXPECT_EQ(huge.format("before"), "B");
    EXPECT_FALSE(huge.format("a", "b"));
    for (const int first : {0, 40000}) {
        std::string many;
        for (int i = first; i < first + 40000; ++i) {
            many += "m" + std::to_string(i) + "=x\n";
        }
        added = huge.add(many);
        ASSERT_TRUE(added);
    }
    EXPECT_EQ(added->entries, 65536u - 40001u);
    EXPECT_EQ(added->skipped, 80001u - 65536u);

    // Malformed input of every shape: each cut of a text with every construct, and stray bytes.
    const std::string all = "-t = T\n    .g = x\na = A { -t } { $v } { \"s\\u0041\" }\n    .label =\n"
                            "        { PLATFORM() ->\n            [linux] { NUMBER(1, x: 2) }\n"
                            "           *[other] { a.label }\n        }\n# c\nb = { a }\n";
    for (std::size_t cut = 0; cut <= all.size(); ++cut) {
        FluentBundle partial;
        ASSERT_TRUE(partial.add(all.substr(0, cut)));
        partial.format("a");
        partial.format("a", "label");
        partial.format("b");
    }
    FluentBundle complete;
    complete.add(all);
    EXPECT_EQ(complete.format("a", "label"), "1");
    EXPECT_EQ(complete.format("b"), "A T {$v} sA");
    FluentBundle stray;
    const auto strayAdded = stray.add("}}}{{{\0\0\xff]*[.\n{\n}\n"sv);
    ASSERT_TRUE(strayAdded);
    EXPECT_EQ(strayAdded->entries, 0u);
}

// Lines from Firefox's own files (en-US and de), as its menu bar reads them on Linux.
TEST(FluentBundle, ReadsFirefoxMenuBars) {
    const char* brandEn = "-brand-shorter-name = Firefox\n-brand-short-name = Firefox\n"
                          "-brand-full-name = Mozilla Firefox\n";
    const char* menubarEn = R"(


menu-application-set-as-default =
    .label = Set { -brand-shorter-name } as Default Browser
menu-quit =
    .label =
        { PLATFORM() ->
            [windows] Exit
           *[other] Quit
        }
    .accesskey =
        { PLATFORM() ->
            [windows] x
           *[other] Q
        }

menu-file-new-tab =
    .label = New Tab
    .accesskey = T
menu-file-close-tab =
    .label =
        { $tabCount ->
            [1] Close Tab
           *[other] Close { $tabCount } Tabs
        }
    .accesskey = C
menu-file-open-location =
    .label = Open Location…
)";
    const char* browserSetsEn = R"(
downloads-shortcut =
    .key = { PLATFORM() ->
        [linux] Y
       *[other] J
    }

search-find-again-shortcut-alt =
    .keycode = VK_F3

picture-in-picture-toggle-shortcut-mac-alt =
    .key = {"}"}
)";
    const char* menubarDe = R"(menu-application-set-as-default =
    .label = { -brand-shorter-name } als Standard-Browser festlegen
menu-quit =
    .label =
        { PLATFORM() ->
            [windows] Beenden
           *[other] Beenden
        }
    .accesskey =
        { PLATFORM() ->
            [windows] B
           *[other] B
        }
menu-file-close-tab =
    .label =
        { $tabCount ->
            [1] Tab schließen
           *[other] { $tabCount } Tabs schließen
        }
    .accesskey = c
)";
    const char* browserSetsDe = R"(downloads-shortcut =
    .key =
        { PLATFORM() ->
            [linux] y
           *[other] j
        }
)";
    FluentBundle en;
    for (const char* file : {brandEn, menubarEn, browserSetsEn}) {
        const auto added = en.add(file);
        ASSERT_TRUE(added);
        EXPECT_EQ(added->junk, 0u);
    }
    FluentBundle de;
    for (const char* file : {brandEn, menubarDe, browserSetsDe}) {
        ASSERT_TRUE(de.add(file));
    }
    const struct {
        const FluentBundle& bundle;
        const char* id;
        const char* attribute;
        const char* expected;
    } cases[] = {
        {en, "menu-application-set-as-default", "label", "Set Firefox as Default Browser"},
        {en, "menu-quit", "label", "Quit"},
        {en, "menu-quit", "accesskey", "Q"},
        {en, "menu-file-new-tab", "label", "New Tab"},
        {en, "menu-file-close-tab", "label", "Close {$tabCount} Tabs"},
        {en, "menu-file-open-location", "label", "Open Location…"},
        {en, "downloads-shortcut", "key", "Y"},
        {en, "search-find-again-shortcut-alt", "keycode", "VK_F3"},
        {en, "picture-in-picture-toggle-shortcut-mac-alt", "key", "}"},
        {de, "menu-application-set-as-default", "label", "Firefox als Standard-Browser festlegen"},
        {de, "menu-quit", "accesskey", "B"},
        {de, "menu-file-close-tab", "label", "{$tabCount} Tabs schließen"},
        {de, "downloads-shortcut", "key", "y"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.bundle.format(c.id, c.attribute), c.expected) << c.id << " ." << c.attribute;
    }
    EXPECT_FALSE(en.format("menu-file-new-tab"));
    EXPECT_FALSE(en.format("menu-file-new-tab", "key"));
}

} // namespace
} // namespace pellam::platform
