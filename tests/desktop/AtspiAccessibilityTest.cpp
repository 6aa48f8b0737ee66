#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "AXElement.h"
#include "FixtureMenus.h"
#include "KeyCombo.h"
#include "MenuScraper.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/AtspiKeyBinding.h"
#include "support/FixtureProcess.h"
#include "support/MenuBarTitles.h"
#include "support/Xdotool.h"

namespace {

using pellam::test::centre;
using pellam::test::menuBarTitles;
using pellam::test::xdotool;

using pellam::AXElement;
using pellam::MenuScraper;
using pellam::fixture::FixtureItem;
using pellam::fixture::FixtureMenus;
using pellam::platform::AtspiAccessibility;
using pellam::platform::AtspiKeyBinding;
using pellam::test::FixtureProcess;
using Toolkit = pellam::test::FixtureProcess::Toolkit;
using Command = std::tuple<std::string, std::string, std::string>; // menu, title, shortcut shown

// Both fixture apps show the same menus: the GTK one and its Qt twin.
class AtspiAccessibilityTest : public testing::TestWithParam<Toolkit> {};

std::string toolkitName(const testing::TestParamInfo<Toolkit>& info) {
    return info.param == Toolkit::Qt ? "Qt" : "Gtk";
}

FixtureMenus menus(const std::string& name) {
    std::string error;
    auto loaded = FixtureMenus::load(FixtureProcess::menusFile(name), error);
    EXPECT_TRUE(loaded) << error;
    return loaded.value_or(FixtureMenus{});
}

// What the scraper should read from a menu file: the commands with accelerators down to depth 3.
void expect(const std::string& menu, const std::vector<FixtureItem>& items, int depth,
            std::vector<Command>& out) {
    if (depth >= 4)
        return;
    for (const auto& item : items) {
        if (item.separator || item.title.empty())
            continue;
        if (auto binding = AtspiKeyBinding::parseAccelerator(item.accel)) {
            auto combo = pellam::KeyCombo::make(binding->character, binding->virtualKey, std::nullopt,
                                                binding->modifiers);
            if (combo)
                out.emplace_back(menu, item.title, combo->display());
        }
        expect(menu, item.items, depth + 1, out);
    }
}

// Everything the scraper should read from a menu file whose menus are all readable.
std::vector<Command> expectedCommands(const std::string& name) {
    const auto declared = menus(name);
    std::vector<Command> out;
    for (const auto& menu : declared.menus())
        expect(menu.title, menu.items, 0, out);
    return out;
}

std::vector<Command> read(const MenuScraper::Result& result) {
    std::vector<Command> out;
    for (const auto& c : result.commands)
        out.emplace_back(c.menu, c.title, c.combo.display());
    return out;
}

TEST_P(AtspiAccessibilityTest, ScraperReadsTheDeclaredCommandsInMenuBarOrder) {
    auto app = FixtureProcess::launch(GetParam(), "full.json");
    ASSERT_TRUE(app);
    AtspiAccessibility ax;
    const auto declared = menus("full.json");
    std::vector<Command> expected;
    std::vector<std::string> unreadable;
    for (const auto& menu : declared.menus()) {
        if (menu.fillOnOpen)
            unreadable.push_back(menu.title);
        else
            expect(menu.title, menu.items, 0, expected);
    }
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(std::get<0>(expected.front()), "File");

    const auto result = MenuScraper(ax).scrape(app->pid());
    EXPECT_EQ(read(result), expected);
    EXPECT_EQ(result.unreadableMenus, unreadable);
    EXPECT_FALSE(result.truncated);
}

TEST_P(AtspiAccessibilityTest, ShiftTabKeepsItsShiftAndGtkPlaceholdersStayOffTheSheet) {
    auto app = FixtureProcess::launch(GetParam(), "placeholders.json");
    ASSERT_TRUE(app);
    AtspiAccessibility ax;
    // GTK's ISO_Left_Tab and Qt's Backtab are Tab with Shift, whether or not the shortcut names Shift.
    const std::vector<Command> tabs = {
        {"Tabs", "Next Tab", "⌃⇥"},
        {"Tabs", "Previous Tab", "⌃⇧⇥"},
        {"Tabs", "Next Document", "⌃⇟"},
        {"Tabs", "Previous Document", "⌃⇧⇥"},
    };
    auto got = read(MenuScraper(ax).scrape(app->pid()));
    if (GetParam() == Toolkit::Gtk) {
        // The hidden entries (ten recent-file slots, a submenu, an entry of a shown submenu) are on the bus,
        // all with shortcuts, but never on screen.
        std::vector<Command> expected = {
            {"File", "New Window", "⌃N"},
            {"File", "Export as PDF", "⌃E"},
            {"File", "Quit", "⌃Q"},
        };
        expected.insert(expected.end(), tabs.begin(), tabs.end());
        EXPECT_EQ(got, expected);
    } else {
        // Qt calls every entry of a closed menu not visible: its hidden ones are not told apart.
        std::erase_if(got, [](const Command& c) { return std::get<0>(c) != "Tabs"; });
        EXPECT_EQ(got, tabs);
    }
}

// These tests are about what a read returns, not how fast it is (bench/AtspiBench.cpp measures that):
// the time budget is widened so that a busy machine does not cut a read short. Sanitizer builds run the
// read several times slower still.
#if defined(__SANITIZE_ADDRESS__)
constexpr double budgetScale = 8.0;
#else
constexpr double budgetScale = 3.0;
#endif

// The backend runs before the apps it reads, as it does for a session: its event listener makes each
// app's toolkit bridge start caching, which costs a big app its first read when it comes later.
void waitUntilListening(const AtspiAccessibility& ax) {
    for (int tries = 0; tries < 100 && !ax.listening(); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(ax.listening());
}

TEST_P(AtspiAccessibilityTest, LargeMenuReadsWhole) {
    AtspiAccessibility ax;
    waitUntilListening(ax);
    auto app = FixtureProcess::launch(GetParam(), "large.json");
    ASSERT_TRUE(app);
    const auto expected = expectedCommands("large.json");
    ASSERT_GT(expected.size(), 3800u);

    // The first read meets a cold app, the second one answered from the toolkit's cache; both are whole.
    MenuScraper scraper(ax);
    scraper.budget *= budgetScale;
    for (int pass = 0; pass < 2; ++pass) {
        const auto result = scraper.scrape(app->pid());
        EXPECT_FALSE(result.truncated) << "pass " << pass;
        EXPECT_EQ(read(result), expected) << "pass " << pass;
    }
}

TEST_P(AtspiAccessibilityTest, ItemLimitTruncatesTheBigMenu) {
    AtspiAccessibility ax;
    waitUntilListening(ax);
    auto app = FixtureProcess::launch(GetParam(), "big.json");
    ASSERT_TRUE(app);
    const auto expected = expectedCommands("big.json");

    // Listing the 5,000 items takes the toolkit longer than one request's timeout, so each read needs
    // the retry; a first attempt cut short must not leave a partial menu bar behind for it.
    MenuScraper scraper(ax);
    scraper.budget *= budgetScale;
    for (int pass = 0; pass < 2; ++pass) {
        const auto result = scraper.scrape(app->pid());
        EXPECT_TRUE(result.truncated) << "pass " << pass;
        EXPECT_EQ(result.visited, 4000) << "pass " << pass;
        const auto got = read(result);
        ASSERT_LE(got.size(), expected.size());
        EXPECT_GT(got.size(), 3900u) << "pass " << pass; // stopped by the item limit, not by time
        EXPECT_TRUE(std::equal(got.begin(), got.end(), expected.begin())) << "pass " << pass;
    }
}

TEST_P(AtspiAccessibilityTest, ElementAtPointOverTitleAndOpenMenuItem) {
    auto app = FixtureProcess::launch(GetParam(), "full.json");
    ASSERT_TRUE(app);
    AtspiAccessibility ax;
    const auto top = menuBarTitles(AXElement::application(ax, app->pid(), 2.0f));
    ASSERT_GE(top.size(), 2u);
    const auto title = centre(top[1]);
    ASSERT_TRUE(title);

    auto hit = AXElement::elementAt(ax, title->x, title->y, 0.25f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->role(), "AXMenuBarItem");
    EXPECT_EQ(hit->title(), "File");

    // Open File and rest the pointer on its first item that has a title.
    xdotool("mousemove " + std::to_string(int(title->x)) + " " + std::to_string(int(title->y)) + " click 1");
    const auto items = top[1].children().front().children();
    std::optional<AXElement> item;
    std::optional<pellam::platform::AXPoint> spot;
    for (int tries = 0; tries < 50 && !spot; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (const auto& candidate : items) {
            if (candidate.title().value_or("").empty())
                continue;
            item = candidate;
            spot = centre(candidate);
            break;
        }
    }
    ASSERT_TRUE(spot);
    xdotool("mousemove " + std::to_string(int(spot->x)) + " " + std::to_string(int(spot->y)));
    std::optional<AXElement> over;
    for (int tries = 0; tries < 50; ++tries) {
        over = AXElement::elementAt(ax, spot->x, spot->y, 0.25f);
        if (over && over->role() == "AXMenuItem")
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(over);
    EXPECT_EQ(over->role(), "AXMenuItem");
    EXPECT_EQ(over->title(), item->title());

    // The release that picks the item closes the menu; the hit test runs right after it.
    xdotool("click 1");
    auto picked = AXElement::elementAt(ax, spot->x, spot->y, 0.25f);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->title(), item->title());
}

TEST_P(AtspiAccessibilityTest, StalledAppFailsRequestsAfterTheirTimeout) {
    auto app = FixtureProcess::launch(GetParam(), "full.json");
    ASSERT_TRUE(app);
    AtspiAccessibility ax;
    ASSERT_EQ(kill(app->pid(), SIGSTOP), 0);

    const auto handle = ax.createApplication(app->pid());
    ax.setMessagingTimeout(handle, 0.3f);
    EXPECT_EQ(ax.copyAttributeValue(handle, "AXMenuBar").error, pellam::platform::AXError::cannotComplete);

    MenuScraper scraper(ax);
    const auto start = std::chrono::steady_clock::now();
    const auto result = scraper.scrape(app->pid());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(result.truncated);
    EXPECT_TRUE(result.commands.empty());
    EXPECT_LT(seconds, scraper.budget + scraper.coldTimeout + 0.5);
    kill(app->pid(), SIGCONT);
}

TEST_P(AtspiAccessibilityTest, AppThatExitsGivesAbsentValues) {
    auto app = FixtureProcess::launch(GetParam(), "full.json");
    ASSERT_TRUE(app);
    AtspiAccessibility ax;
    const auto top = menuBarTitles(AXElement::application(ax, app->pid(), 1.0f));
    ASSERT_GE(top.size(), 2u);
    const pid_t pid = app->pid();
    app->stop();

    // Read from the menu bar already fetched, or asked of an app that is gone: either way no crash, no hang.
    EXPECT_FALSE(top[1].axDescription());
    EXPECT_FALSE(top[1].point("AXPosition"));
    EXPECT_FALSE(AXElement::application(ax, pid, 1.0f).element("AXMenuBar"));
    const auto result = MenuScraper(ax).scrape(pid);
    EXPECT_TRUE(result.commands.empty());
    EXPECT_TRUE(result.truncated);
}

INSTANTIATE_TEST_SUITE_P(Toolkits, AtspiAccessibilityTest, testing::Values(Toolkit::Gtk, Toolkit::Qt),
                         toolkitName);

TEST(AtspiAccessibility, TrustNeedsTheAccessibilityBus) {
    EXPECT_TRUE(AtspiAccessibility().isProcessTrusted());

    const std::string saved =
        std::getenv("DBUS_SESSION_BUS_ADDRESS") ? std::getenv("DBUS_SESSION_BUS_ADDRESS") : "";
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pellam-bus", 1);
    EXPECT_FALSE(AtspiAccessibility().isProcessTrusted());
    setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
}

} // namespace
