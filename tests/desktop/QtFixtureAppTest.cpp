#include "AcceleratorKeySequence.h"
#include "FixtureMenus.h"
#include "support/FixtureChecks.h"
#include "support/FixtureProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QString>

#include <algorithm>

namespace pellam::test {
namespace {

using fixture::AcceleratorKeySequence;
using fixture::FixtureItem;
using fixture::FixtureMenus;
using nlohmann::json;
using Toolkit = FixtureProcess::Toolkit;

// What Qt gives as an entry's key binding: its shortcut in Qt's portable text; without one the mnemonic
// with the marked character as written ("Alt+O" for "_Open", "Alt+f" for "Ca_fé"), or nothing.
std::string keyBinding(const std::string& accel, const std::string& label, bool mnemonic) {
    if (!accel.empty()) {
        const auto keys = AcceleratorKeySequence::convert(accel);
        return keys ? keys->toString(QKeySequence::PortableText).toStdString()
                    : "(no shortcut for " + accel + ")";
    }
    const QString text = QString::fromStdString(label);
    for (qsizetype i = 0; mnemonic && i + 1 < text.size(); ++i) {
        if (text[i] == u'_' && text[i + 1] != u'_') {
            return "Alt+" + QString(text[i + 1]).toStdString();
        }
        i += text[i] == u'_' ? 1 : 0; // "__" is an underscore
    }
    return "";
}

// Qt's shape: an entry that holds items (a menu-bar entry, a submenu) has one child, a popup menu with
// the items. Checkable items are plain menu items to Qt's bridge: no role of their own, and no state
// until they are checked.
void expectPopup(const std::vector<FixtureItem>& items, const json& holder, const std::string& where) {
    ASSERT_EQ(holder["children"].size(), 1u) << where;
    const json& popup = holder["children"][0];
    EXPECT_EQ(popup["role"], "popup menu") << where;
    const json& nodes = popup["children"];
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
        EXPECT_EQ(node["role"], "menu item") << here;
        EXPECT_EQ(node["enabled"], item.enabled) << here;
        EXPECT_EQ(node["keyBinding"], keyBinding(item.accel, item.label, item.mnemonic)) << here;
        if (item.isSubmenu()) {
            expectPopup(item.items, node, here);
        } else {
            EXPECT_TRUE(node["children"].empty()) << here;
        }
    }
}

// The app's menu bar as pyatspi reads it matches the file; a menu filled on opening is empty.
void expectMenuBar(const FixtureMenus& menus, const json& bar) {
    ASSERT_EQ(bar.size(), menus.menus().size());
    for (std::size_t i = 0; i < bar.size(); ++i) {
        const auto& menu = menus.menus()[i];
        EXPECT_EQ(bar[i]["name"], menu.title);
        EXPECT_EQ(bar[i]["role"], "menu item");
        EXPECT_EQ(bar[i]["keyBinding"], keyBinding({}, menu.label, menu.mnemonic)) << menu.title;
        expectPopup(menu.fillOnOpen ? std::vector<FixtureItem>{} : menu.items, bar[i], menu.title);
    }
}

TEST(QtFixtureApp, ShowsItsFileOnTheAccessibilityBus) {
    const auto menus = loadMenus("full.json");
    auto app = FixtureProcess::launch(Toolkit::Qt, "full.json", "PellamQtFixture", "Qt Fixture Window");
    ASSERT_TRUE(app);

    expectMenuBar(menus, readMenuBar(app->pid()));
    expectClassAndTitle(app->pid(), "PellamQtFixture", "Qt Fixture Window");
}

TEST(QtFixtureApp, WritesMnemonicsAndAmpersandsAsQtDoes) {
    TempDir dir;
    const auto file = dir.write("menus.json", R"json({"menus": [
        {"title": "_Tools", "mnemonic": true, "items": [
            {"title": "_Open", "mnemonic": true},
            {"title": "_Save", "mnemonic": true, "accel": "<Primary>s"},
            {"title": "Save __As", "mnemonic": true},
            {"title": "Ca_fé", "mnemonic": true},
            {"title": "Fish & Chips"},
            {"title": "_Salt & Vinegar", "mnemonic": true},
            {"title": "snake_case"}]}]})json");
    std::string error;
    const auto menus = FixtureMenus::load(file, error);
    ASSERT_TRUE(menus) << error;
    auto app = FixtureProcess::launch(Toolkit::Qt, file.string());
    ASSERT_TRUE(app);

    expectMenuBar(*menus, readMenuBar(app->pid()));
}

TEST(QtFixtureApp, FillsALazyMenuWhenItOpens) {
    const auto menus = loadMenus("full.json");
    const auto lazy =
        std::find_if(menus.menus().begin(), menus.menus().end(), [](auto& m) { return m.fillOnOpen; });
    ASSERT_NE(lazy, menus.menus().end());
    auto app = FixtureProcess::launch(Toolkit::Qt, "full.json");
    ASSERT_TRUE(app);

    const json bar = readMenuBar(app->pid(), "--open '" + lazy->title + "'");
    const auto menu = std::find_if(bar.begin(), bar.end(), [&](auto& m) { return m["name"] == lazy->title; });
    ASSERT_NE(menu, bar.end());
    expectPopup(lazy->items, *menu, lazy->title);
}

} // namespace
} // namespace pellam::test
