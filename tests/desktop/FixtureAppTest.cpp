#include "FixtureMenus.h"
#include "support/CommandOutput.h"
#include "support/FixtureChecks.h"
#include "support/FixtureProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace pellam::test {
namespace {

using fixture::FixtureItem;
using fixture::FixtureMenus;
using nlohmann::json;
using Toolkit = FixtureProcess::Toolkit;

// The accelerator is the third field of a GTK menu item's key binding: "n;<Alt>f:n;<Primary>n".
std::string accelerator(const std::string& keyBinding) {
    const auto first = keyBinding.find(';');
    const auto second = first == std::string::npos ? first : keyBinding.find(';', first + 1);
    return second == std::string::npos ? std::string() : keyBinding.substr(second + 1);
}

void expectItems(const std::vector<FixtureItem>& items, const json& nodes, const std::string& where) {
    ASSERT_EQ(nodes.size(), items.size()) << where;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        const auto& node = nodes[i];
        const std::string here = where + " > " + (item.separator ? "separator" : item.title);
        if (item.separator) {
            EXPECT_EQ(node["role"], "separator") << here;
            continue;
        }
        EXPECT_EQ(node["name"], item.title) << here;
        EXPECT_EQ(node["role"], item.isSubmenu() ? "menu"
                                : item.check     ? "check menu item"
                                                 : "menu item")
            << here;
        EXPECT_EQ(node["enabled"], item.enabled) << here;
        // A placeholder is on the bus all the same, without the visible state.
        EXPECT_EQ(node["visible"], !item.hidden) << here;
        EXPECT_EQ(accelerator(node["keyBinding"]), item.accel) << here;
        expectItems(item.items, node["children"], here);
    }
}

TEST(FixtureApp, ShowsItsFileOnTheAccessibilityBus) {
    for (const std::string file : {"full.json", "placeholders.json"}) {
        const auto menus = loadMenus(file);
        auto app = FixtureProcess::launch(file, "PellamFixture", "Fixture Window");
        ASSERT_TRUE(app) << file;

        const json bar = readMenuBar(app->pid());
        ASSERT_EQ(bar.size(), menus.menus().size()) << file;
        for (std::size_t i = 0; i < bar.size(); ++i) {
            const auto& menu = menus.menus()[i];
            EXPECT_EQ(bar[i]["name"], menu.title);
            EXPECT_EQ(bar[i]["role"], "menu");
            // A menu filled on opening has no items until then.
            expectItems(menu.fillOnOpen ? std::vector<FixtureItem>{} : menu.items, bar[i]["children"],
                        file + ": " + menu.title);
        }

        expectClassAndTitle(app->pid(), "PellamFixture", "Fixture Window");
    }
}

TEST(FixtureApp, FillsALazyMenuWhenItOpens) {
    const auto menus = loadMenus("full.json");
    const auto lazy =
        std::find_if(menus.menus().begin(), menus.menus().end(), [](auto& m) { return m.fillOnOpen; });
    ASSERT_NE(lazy, menus.menus().end());
    auto app = FixtureProcess::launch("full.json");
    ASSERT_TRUE(app);

    const json bar = readMenuBar(app->pid(), "--open '" + lazy->title + "'");
    const auto menu = std::find_if(bar.begin(), bar.end(), [&](auto& m) { return m["name"] == lazy->title; });
    ASSERT_NE(menu, bar.end());
    expectItems(lazy->items, (*menu)["children"], lazy->title);
}

// The stalled-app tests leave the app stopped; it must still end with its FixtureProcess.
TEST(FixtureApp, EndsAStoppedApp) {
    auto app = FixtureProcess::launch("full.json");
    ASSERT_TRUE(app);
    const pid_t pid = app->pid();
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    app->stop();
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

TEST(FixtureApp, GeneratesNumberedItemsWithCyclingLetters) {
    std::string error;
    const auto menus = FixtureMenus::parse(R"json({"menus": [{"title": "Fonts", "items": [
        {"title": "First"},
        {"generate": {"count": 27, "title": "Font %d (%c)", "accel": "<Primary>%c"}},
        {"generate": {"count": 2, "title": "win.slot-%d", "hidden": true}}]}]})json",
                                           error);
    ASSERT_TRUE(menus) << error;
    const auto& items = menus->menus()[0].items;
    ASSERT_EQ(items.size(), 30u);
    EXPECT_EQ(items[1].title, "Font 1 (a)");
    EXPECT_EQ(items[1].accel, "<Primary>a");
    EXPECT_EQ(items[26].title, "Font 26 (z)");
    EXPECT_EQ(items[27].title, "Font 27 (a)");
    EXPECT_EQ(items[27].accel, "<Primary>a");
    EXPECT_FALSE(items[27].hidden);
    EXPECT_EQ(items[29].title, "win.slot-2");
    EXPECT_TRUE(items[29].hidden);
}

TEST(FixtureApp, RefusesAFileItCannotUse) {
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"menus": [)", "parse error"},
        {R"({"menus": []})", "menus: must be a list of at least one menu"},
        {R"({"menus": [{"items": []}]})", R"(menus[0]: "title" is missing)"},
        {R"({"menus": [{"title": "F", "items": [{"title": "A", "accel": 5}]}]})",
         R"(menus[0].items[0]: "accel" must be a string)"},
        {R"({"menus": [{"title": "F", "items": [{"title": "S", "items": [{"title": 1}]}]}]})",
         R"(menus[0].items[0].items[0]: "title" must be a string)"},
        {R"({"menus": [{"title": "F", "items": [{"generate": {"count": 0, "title": "x"}}]}]})",
         R"(menus[0].items[0].generate: "count")"},
        {R"({"menus": [{"title": "F", "items": [{"title": "A", "accel": "<Primary>nokey"}]}]})",
         R"("A": the accelerator "<Primary>nokey" does not parse)"},
        {R"({"menus": [{"title": "F", "fillOnOpen": true, "items": [{"title": "B", "accel": "<Bad>b"}]}]})",
         R"("B": the accelerator "<Bad>b" does not parse)"},
    };
    TempDir dir;
    // The Qt twin refuses the same files in the same words.
    for (const auto toolkit : {Toolkit::Gtk, Toolkit::Qt}) {
        const std::string program = FixtureProcess::program(toolkit);
        for (const auto& c : cases) {
            const auto file = dir.write("menus.json", c.json);
            const auto result = runCommand(program + " " + file.string() + " 2>&1");
            ASSERT_TRUE(result);
            EXPECT_EQ(result->status, 2) << program << " " << c.json;
            EXPECT_NE(result->output.find(c.message), std::string::npos) << program << " " << c.json << "\n"
                                                                         << result->output;

            const auto started = std::chrono::steady_clock::now();
            EXPECT_FALSE(FixtureProcess::launch(toolkit, file.string())) << program << " " << c.json;
            EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << program;
        }
        // No display is another status than a bad file.
        const auto result =
            runCommand("env -u DISPLAY " + program + " " + FixtureProcess::menusFile("full.json").string());
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 1) << program;
    }
}

} // namespace
} // namespace pellam::test
