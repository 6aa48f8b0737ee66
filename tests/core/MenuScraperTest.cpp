#include <gtest/gtest.h>

#include "MenuScraper.h"
#include "Normalize.h"
#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeMenuBuilder.h"

namespace pellam {
namespace {

using namespace platform;
using M = FakeMenuBuilder;
using Mod = KeyCombo::Modifiers;

FakeShortcut chr(std::string c, std::int64_t mask = 0) {
    return {c, std::nullopt, std::nullopt, mask};
}

struct Expected {
    std::string menu;
    std::string title;
    std::string display;
    std::string key;
};

std::vector<Expected> summary(const MenuScraper::Result& result) {
    std::vector<Expected> out;
    for (const auto& c : result.commands) {
        out.push_back({c.menu, c.title, c.combo.display(), c.key});
    }
    return out;
}

bool operator==(const Expected& a, const Expected& b) {
    return a.menu == b.menu && a.title == b.title && a.display == b.display && a.key == b.key;
}
void PrintTo(const Expected& e, std::ostream* os) {
    *os << "{" << e.menu << ", " << e.title << ", " << e.display << ", " << e.key << "}";
}

class MenuScraperTest : public ::testing::Test {
protected:
    MenuScraper scraper() { return MenuScraper(ax, clock.clock()); }

    FakeClock clock;
    FakeAccessibility ax{clock};
};

TEST_F(MenuScraperTest, ReadsCommandsInMenuBarOrder) {
    auto lazy = M::topMenu("Window", {});
    auto unnamed = M::topMenu("", {M::item("Hidden", chr("h"))});
    auto bare = FakeElement::make("AXMenuBarItem", "Help"); // no menu at all
    auto disabled = M::item("Paste", chr("v"));
    disabled->set("AXEnabled", false);
    ax.addApplication(
        10, M::menuBar({
                M::topMenu("File", {M::item("New", chr("n")), M::item("Open…", chr("o")), M::separator(),
                                    M::item("Open Recent ▸", std::nullopt,
                                            {M::item("Clear Menu", chr("k", 1)), M::item("Nothing")}),
                                    M::item("Close", chr("w"))}),
                unnamed,
                M::topMenu("Edit", {disabled, M::item("Insert Line", FakeShortcut{"\r", 36, std::nullopt, 0}),
                                    M::item("…", chr("e", 8)), M::item("Back", FakeShortcut{{}, 0, 9, 4})}),
                lazy,
                bare,
            }));

    const auto result = scraper().scrape(10);

    const std::vector<Expected> expected{
        {"File", "New", "⌘N", "new"},
        {"File", "Open…", "⌘O", "open"},
        {"File", "Clear Menu", "⇧⌘K", "clear menu"},
        {"File", "Close", "⌘W", "close"},
        {"Edit", "Paste", "⌘V", "paste"},
        {"Edit", "Insert Line", "⌘↩", "insert line"},
        {"Edit", "…", "E", ""},
        {"Edit", "Back", "⌃⌘↩", "back"},
    };
    EXPECT_EQ(summary(result), expected);
    EXPECT_EQ(result.unreadableMenus, (std::vector<std::string>{"Window", "Help"}));
    EXPECT_EQ(result.visited, 11); // 5 File items + 2 in the submenu + 4 Edit items
    EXPECT_FALSE(result.truncated);
}

TEST_F(MenuScraperTest, TitlesAreKeptWithoutTheWhiteSpaceAroundThem) {
    struct Case {
        std::string read;
        std::optional<std::string> kept; // none: the item is left out, as an untitled one is
    };
    const Case cases[] = {
        {"New Window      ", "New Window"},
        {"\t Save As…\n", "Save As…"},
        {"Close  Tab", "Close  Tab"},               // space inside is the application's
        {"\u00a0Print\u00a0\u3000\u2003", "Print"}, // no-break, ideographic and em spaces
        {"Zoom\u200b ", "Zoom\u200b"},              // a zero-width space is no white space
        {"Quit \xff ", "Quit \xff"},                // an ill-formed byte stays and ends the trim
        {"    ", std::nullopt},
        {"\u00a0\u3000", std::nullopt},
    };
    std::int32_t pid = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.read));
        ax.addApplication(++pid, M::menuBar({M::topMenu("  File\u00a0", {M::item(c.read, chr("n"))}),
                                             M::topMenu(" Window ", {})}));

        const auto result = scraper().scrape(pid);

        if (c.kept) {
            ASSERT_EQ(result.commands.size(), 1u);
            EXPECT_EQ(result.commands[0].title, *c.kept);
            EXPECT_EQ(result.commands[0].menu, "File");
            EXPECT_EQ(result.commands[0].key, Normalize::command(c.read)) << "the key was trimmed already";
        } else {
            EXPECT_TRUE(result.commands.empty());
        }
        EXPECT_EQ(result.unreadableMenus, (std::vector<std::string>{"Window"}));
    }
}

TEST_F(MenuScraperTest, MenuBarWithOnlyTheSystemMenuIsEmptyAndComplete) {
    ax.addApplication(11, M::menuBar({}));
    EXPECT_EQ(scraper().scrape(11), (MenuScraper::Result{{}, {}, 0, false}));
}

TEST_F(MenuScraperTest, SlowMenuBarGetsOneColdRetry) {
    auto app = ax.addApplication(12, M::menuBar({M::topMenu("File", {M::item("New", chr("n"))})}));
    app->delay = 1.0; // over the normal timeout, under the cold one
    const Date start = clock.now();

    const auto result = scraper().scrape(12);

    EXPECT_EQ(result.commands.size(), 1u);
    EXPECT_FALSE(result.truncated);
    EXPECT_NEAR(clock.now() - start, 0.3 + 1.0, 1e-6);
}

TEST_F(MenuScraperTest, ElementsBelowAColdMenuBarUseTheNormalTimeoutAgain) {
    auto bar = M::menuBar({M::topMenu("File", {M::item("New", chr("n"))})});
    bar->delay = 0.5;
    ax.addApplication(13, bar)->delay = 1.0;
    const auto result = scraper().scrape(13);
    EXPECT_TRUE(result.commands.empty()) << "the bar answers in 0.5 s, over the normal 0.3 s timeout";
}

TEST_F(MenuScraperTest, UnansweredMenuBarGivesAnEmptyTruncatedResult) {
    struct Case {
        const char* name;
        std::function<void(FakeAccessibility&)> setUp;
        double elapsed;
    };
    const Case cases[] = {
        {"stalled application",
         [](FakeAccessibility& a) { a.addApplication(14, M::menuBar({}))->delay = 60; },
         2.0}, // the cold retry ends with the budget
        {"no menu bar (background process)", [](FakeAccessibility& a) { a.addApplication(14); }, 0.0},
        {"no such process", [](FakeAccessibility&) {}, 0.0},
    };
    for (const auto& c : cases) {
        FakeClock caseClock;
        FakeAccessibility caseAx(caseClock);
        c.setUp(caseAx);
        const std::int64_t before = caseAx.requestCount();
        const auto result = MenuScraper(caseAx, caseClock.clock()).scrape(14);
        EXPECT_EQ(result, (MenuScraper::Result{{}, {}, 0, true})) << c.name;
        EXPECT_EQ(caseAx.requestCount() - before, 2) << c.name << ": one request and one retry";
        EXPECT_NEAR(caseClock.now() - FakeClock().now(), c.elapsed, 1e-6) << c.name;
    }
}

TEST_F(MenuScraperTest, ReadsFourLevelsOfMenusAndNoDeeper) {
    // Top-level menu at depth 0; each item opens the next level.
    FakeNode inner = M::item("Level 5", chr("5"));
    for (int level = 4; level >= 0; --level) {
        inner = M::item("Level " + std::to_string(level), chr(std::to_string(level)), {inner});
    }
    ax.addApplication(15, M::menuBar({M::topMenu("Deep", {inner})}));

    const auto result = scraper().scrape(15);

    std::vector<std::string> titles;
    for (const auto& c : result.commands) {
        titles.push_back(c.title);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Level 0", "Level 1", "Level 2", "Level 3"}));
}

TEST_F(MenuScraperTest, ItemLimitStopsTheReadAndMarksItTruncated) {
    std::vector<FakeNode> items;
    for (int i = 0; i < 4100; ++i) {
        items.push_back(M::item("Font " + std::to_string(i), chr("f")));
    }
    ax.addApplication(16, M::menuBar({M::topMenu("Format", items), M::topMenu("Later", {})}));

    const auto result = scraper().scrape(16);

    EXPECT_EQ(result.commands.size(), 3999u);
    EXPECT_EQ(result.visited, 4000);
    EXPECT_TRUE(result.truncated);
    EXPECT_TRUE(result.unreadableMenus.empty()) << "menus after the stop are not looked at";
}

TEST_F(MenuScraperTest, BudgetBoundsAReadOfAStalledApplication) {
    std::vector<FakeNode> items;
    for (int i = 0; i < 100; ++i) {
        items.push_back(M::item("Item " + std::to_string(i), chr("i")));
    }
    for (int i = 0; i < 3; ++i) {
        items[static_cast<std::size_t>(i)]->delay = 0.05; // slow but answering: 0.3 s an item
    }
    for (int i = 3; i < 100; ++i) {
        items[static_cast<std::size_t>(i)]->delay = 5.0; // stalled: every request times out
    }
    ax.addApplication(17,
                      M::menuBar({M::topMenu("Slow", items), M::topMenu("Never", {M::item("X", chr("x"))})}));
    const Date start = clock.now();

    const auto result = scraper().scrape(17);

    EXPECT_TRUE(result.truncated);
    EXPECT_EQ(result.commands.size(), 3u) << "stalled items are dropped, the menu after them never read";
    EXPECT_LE(clock.now() - start, 2.0 + 1e-9) << "the request under way at the deadline ends there";
}

TEST_F(MenuScraperTest, HugeTextsNeverBecomeCommands) {
    const std::string huge(5 << 20, 'x');
    ax.addApplication(18, M::menuBar({
                              M::topMenu(huge, {M::item("Hidden", chr("h"))}),
                              M::topMenu("File", {M::item(huge, chr("a")), M::item("Save", chr(huge)),
                                                  M::item("Open", chr("o"))}),
                          }));

    const auto result = scraper().scrape(18);

    EXPECT_EQ(summary(result), (std::vector<Expected>{{"File", "Open", "⌘O", "open"}}));
    EXPECT_TRUE(result.unreadableMenus.empty());
    EXPECT_FALSE(result.truncated);
}

TEST_F(MenuScraperTest, TextKeptIsBoundedWhateverTheItemsAreCalled) {
    std::vector<FakeNode> items;
    for (int i = 0; i < 3000; ++i) {
        items.push_back(M::item(std::to_string(i) + std::string(4000, 'y'), chr("y")));
    }
    ax.addApplication(19, M::menuBar({M::topMenu("Long", items)}));
    const MenuScraper reader = scraper();

    const auto result = reader.scrape(19);

    std::size_t bytes = 0;
    for (const auto& command : result.commands) {
        bytes += command.menu.size() + command.title.size() + command.key.size();
    }
    EXPECT_FALSE(result.commands.empty());
    EXPECT_LE(bytes, reader.maxTextBytes);
    EXPECT_TRUE(result.truncated) << "read again later, never cached";
}

} // namespace
} // namespace pellam
