#include "platform/linux/bundles/GeckoMenuMarkup.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace pellam::platform {
namespace {

// A main window in the shape Firefox and Thunderbird ship: external DTDs whose entities Qt cannot read,
// Fluent links in the head and in the body, key sets (one nested) around and after the menu bar, and a
// menu bar with hidden menus and items, placeholders, separators and submenus.
constexpr std::string_view window = R"xml(<?xml version="1.0"?>
<!DOCTYPE html [
<!ENTITY % messengerDTD SYSTEM "chrome://messenger/locale/messenger.dtd">
%messengerDTD;
<!ENTITY % utilityDTD PUBLIC "-//utility//EN" 'chrome://communicator/locale/utilityOverlay.dtd'>
%utilityDTD;
<!ENTITY % againDTD SYSTEM "chrome://messenger/locale/messenger.dtd">
%againDTD;
]>
<html id="main-window" xmlns="http://www.w3.org/1999/xhtml"
      xmlns:html="http://www.w3.org/1999/xhtml"
      xmlns:xul="http://www.mozilla.org/keymaster/gatekeeper/there.is.only.xul"
      titlemodifier="&titledefault.label;">
<head>
  <link rel="stylesheet" href="chrome://global/skin/global.css" />
  <link rel="localization" href="branding/brand.ftl"/>
  <link rel="localization" href="browser/menubar.ftl"/>
  <link rel="localization" href="branding/brand.ftl"/>
  <title>&titledefault.label;</title>
</head>
<html:body xmlns="http://www.mozilla.org/keymaster/gatekeeper/there.is.only.xul">
  <keyset id="mainKeyset">
    <key id="key_newNavigatorTab" data-l10n-id="tab-new-shortcut" modifiers="accel" reserved="true"/>
    <key id="key_close" key="&closeCmd.key;" command="cmd_close" modifiers="accel"/>
    <key id="key_renameFolder" keycode="&renameFolder.key;"/>
    <key id="key_undo" data-l10n-id="text-action-undo-shortcut" modifiers="accel" internal="true"/>
    <key id="key_delete" keycode="VK_DELETE" command="cmd_delete" reserved="false"/>
    <key keycode="VK_BACK" command="cmd_handleBackspace"/>
    <key id="key_fullZoomEnlarge" key="+" modifiers="accel"/>
    <keyset id="viewZoomKeys">
      <key id="key_reload" keycode="VK_F5" modifiers="accel, shift" disabled="true"/>
    </keyset>
    <key id="key_fullZoomEnlarge" key="=" modifiers="accel"/>
  </keyset>
  <key id="key_stray" key="x"/>
  <html:template id="panelTemplate">
    <html:link rel="localization" href="browser/panel.ftl"/>
    <keyset><key id="key_templated" key="t"/></keyset>
  </html:template>
  <panel id="downloadsPanel" hidden="true">
    <linkset><html:link rel="localization preload" href="browser/downloads.ftl" /></linkset>
  </panel>
  <toolbar id="toolbar-menubar" type="menubar">
    <menubar id="main-menubar">
      <script src="chrome://browser/content/browser-menubar.js" />
      <menu id="file-menu" data-l10n-id="menu-file">
        <menupopup id="menu_FilePopup">
          <menuitem id="menu_newNavigatorTab" key="key_newNavigatorTab" data-l10n-id="menu-file-new-tab"/>
          <menu id="menu_newUserContext" hidden="true" data-l10n-id="menu-file-new-container-tab">
            <menupopup id="menu_newUserContextPopup" />
          </menu>
          <menuitem id="menu_openLocation" hidden="true" key="focusURLBar" data-l10n-id="menu-file-open-location"/>
          <menuitem id="menu_close" label="&closeCmd.label;" key="key_close" accesskey="&closeCmd.accesskey;"/>
          <menuseparator/>
          <menuseparator hidden="hidden" id="hiddenSeparator"/>
          <menu id="menu_New" label="&newMenu.label;">
            <menupopup id="menu_NewPopup">
              <menuitem id="menu_renameFolder" label="&renameFolder.label;" key="key_renameFolder"/>
              <menu id="menu_newAddressbook" data-l10n-id="file-new-addressbook">
                <menupopup>
                  <menuitem label="Tom &amp; Jerry" data-l10n-id="file-new-local-addressbook"/>
                  <menuitem label="&amp;literal;"/>
                  <menuitem label="Mixed &brandShortName; text"/>
                </menupopup>
              </menu>
            </menupopup>
          </menu>
          <menuitem id="menu_delete" key="key_delete" command="cmd_delete"/>
          <menugroup id="zoomGroup">
            <menuitem id="menu_zoomEnlarge" key="key_fullZoomEnlarge" data-l10n-id="menu-view-full-zoom-enlarge"/>
            <html:div>ignored</html:div>
          </menugroup>
          <menu id="historyUndoMenu" disabled="true" data-l10n-id="menu-history-undo-menu">
            <menupopup id="historyUndoPopup" placespopup="true" is="places-popup"/>
          </menu>
        </menupopup>
      </menu>
      <menu id="profiles-menu" data-l10n-id="menu-profiles-menu" hidden="true">
        <menupopup><menuitem data-l10n-id="menu-profiles-new-profile"/></menupopup>
      </menu>
      <menu id="edit-menu" data-l10n-id="menu-edit">
        <menupopup id="menu_EditPopup">
          <menuitem id="menu_undo" key="key_undo" data-l10n-id="text-action-undo"/>
          <menuitem id="menu_reload" key="key_reload" data-l10n-id="menu-reload"/>
          <menuitem id="menu_missing" key="key_missing" data-l10n-id="menu-missing"/>
        </menupopup>
      </menu>
      <menu id="empty-menu"><menupopup/></menu>
    </menubar>
  </toolbar>
  <menubar id="second-menubar">
    <menu data-l10n-id="menu-other"><menupopup><menuitem data-l10n-id="other"/></menupopup></menu>
  </menubar>
</html:body>
</html>
)xml";

std::string describe(const GeckoMenuMarkup::Text& text) {
    std::string shown;
    if (!text.l10nId.empty())
        shown += "#" + text.l10nId;
    if (!text.entity.empty())
        shown += "&" + text.entity;
    if (!text.label.empty())
        shown += (shown.empty() ? "" : " ") + ("'" + text.label + "'");
    return shown;
}

void describe(const std::vector<GeckoMenuMarkup::Item>& items, const std::string& indent, std::string& out) {
    for (const auto& item : items) {
        if (item.separator) {
            out += indent + "--\n";
            continue;
        }
        out += indent + describe(item.title) + (item.keyId.empty() ? "" : " [" + item.keyId + "]") +
               (item.isSubmenu ? " >" : "") + "\n";
        describe(item.submenu, indent + "  ", out);
    }
}

std::string describe(const GeckoMenuMarkup& markup) {
    std::string out;
    for (const auto& menu : markup.menus()) {
        out += describe(menu.title) + "\n";
        describe(menu.items, "  ", out);
    }
    return out;
}

// Visible menus and items in markup order: hidden ones and untitled placeholders are left out, a menu
// group's items join its popup, submenus nest (an empty one that scripts fill stays), entities stay named
// and a literal ampersand stays a literal; only the first menu bar counts.
TEST(GeckoMenuMarkup, ReadsTheVisibleMenuBarInMarkupOrder) {
    const auto markup = GeckoMenuMarkup::parse(window);
    ASSERT_TRUE(markup);
    EXPECT_EQ(describe(*markup), "#menu-file\n"
                                 "  #menu-file-new-tab [key_newNavigatorTab]\n"
                                 "  &closeCmd.label [key_close]\n"
                                 "  --\n"
                                 "  &newMenu.label >\n"
                                 "    &renameFolder.label [key_renameFolder]\n"
                                 "    #file-new-addressbook >\n"
                                 "      #file-new-local-addressbook 'Tom & Jerry'\n"
                                 "      '&literal;'\n"
                                 "      'Mixed &brandShortName; text'\n"
                                 "  #menu-view-full-zoom-enlarge [key_fullZoomEnlarge]\n"
                                 "  #menu-history-undo-menu >\n"
                                 "#menu-edit\n"
                                 "  #text-action-undo [key_undo]\n"
                                 "  #menu-reload [key_reload]\n"
                                 "  #menu-missing [key_missing]\n");
    EXPECT_EQ(markup->localizations(), (std::vector<std::string>{"branding/brand.ftl", "browser/menubar.ftl",
                                                                 "browser/downloads.ftl"}))
        << "each once, the template's left out";
    EXPECT_EQ(markup->dtds(), (std::vector<std::string>{"chrome://messenger/locale/messenger.dtd",
                                                        "chrome://communicator/locale/utilityOverlay.dtd"}));
}

// Keys come from every key set, nested ones too, by letter, key code, Fluent id or entity; the first of
// two with one id wins, and keys outside a key set or in a template are none.
TEST(GeckoMenuMarkup, KeysComeFromEveryKeySet) {
    const auto markup = GeckoMenuMarkup::parse(window);
    ASSERT_TRUE(markup);
    using Key = GeckoMenuMarkup::Key;
    const struct {
        const char* id;
        std::optional<Key> key;
    } cases[] = {
        {"key_newNavigatorTab", Key{"", "", "accel", "tab-new-shortcut", "", ""}},
        {"key_close", Key{"", "", "accel", "", "closeCmd.key", ""}},
        {"key_renameFolder", Key{"", "", "", "", "", "renameFolder.key"}},
        {"key_delete", Key{"", "VK_DELETE", "", "", "", ""}},
        {"key_fullZoomEnlarge", Key{"+", "", "accel", "", "", ""}},
        {"key_reload", Key{"", "VK_F5", "accel, shift", "", "", ""}},
        {"key_stray", std::nullopt},
        {"key_templated", std::nullopt},
        {"key_missing", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const Key* found = markup->key(c.id);
        ASSERT_EQ(found != nullptr, c.key.has_value()) << c.id;
        if (found) {
            EXPECT_EQ(*found, *c.key) << c.id;
        }
    }
}

// Markup that is not a window's gives nothing and breaks nothing.
TEST(GeckoMenuMarkup, BrokenMarkupGivesNothing) {
    const std::string whole(window);
    const struct {
        const char* name;
        std::string text;
    } inputs[] = {
        {"empty", ""},
        {"not XML", "PK\x03\x04 this is a zip, not markup"},
        {"cut in the middle", whole.substr(0, whole.size() / 2)},
        {"cut inside a tag", whole.substr(0, whole.find("<menuseparator") + 5)},
        {"no menu bar", "<html><head><link rel=\"localization\" href=\"a.ftl\"/></head></html>"},
        {"unbalanced", "<html><menubar><menu label=\"File\"></menubar></html>"},
        {"undeclared prefix", "<html><menubar><foo:menu/></menubar></html>"},
        {"larger than a window", std::string(GeckoMenuMarkup::largestMarkup + 1, ' ')},
    };
    for (const auto& input : inputs)
        EXPECT_FALSE(GeckoMenuMarkup::parse(input.text)) << input.name;
}

std::string repeated(std::string_view text, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i)
        out += text;
    return out;
}

// What lies past the caps is left out, and the rest still reads.
TEST(GeckoMenuMarkup, OversizedMarkupIsCut) {
    const std::string tooLong(GeckoMenuMarkup::longestText + 1, 'x');
    const auto many = GeckoMenuMarkup::parse(
        "<html>" + repeated("<box>", 100000) + repeated("</box>", 100000) +
        "<menubar><menu label=\"File\"><menupopup>" +
        repeated("<menuitem label=\"Item\"/>", GeckoMenuMarkup::mostItems + 10) + "</menupopup></menu>" +
        repeated("<menu label=\"More\"><menupopup><menuitem label=\"Item\"/></menupopup></menu>",
                 GeckoMenuMarkup::mostMenus) +
        "</menubar><keyset><key id=\"k\" key=\"a\"/><key id=\"" + tooLong + "\" key=\"b\"/></keyset></html>");
    ASSERT_TRUE(many);
    ASSERT_EQ(many->menus().size(), GeckoMenuMarkup::mostMenus);
    EXPECT_EQ(many->menus()[0].items.size(), GeckoMenuMarkup::mostItems);
    EXPECT_TRUE(many->menus()[1].items.empty()) << "the cap is on all menus together";
    EXPECT_TRUE(many->key("k")) << "read past the deep elements";
    EXPECT_FALSE(many->key(tooLong));

    const auto titles = GeckoMenuMarkup::parse(
        "<html><menubar><menu label=\"Edit\"><menupopup><menuitem label=\"" + tooLong +
        "\"/><menuitem data-l10n-id=\"" + tooLong + "\" label=\"Short\"/>" +
        repeated("<menu label=\"Deeper\"><menupopup>", 20) + "<menuitem label=\"Bottom\"/>" +
        repeated("</menupopup></menu>", 20) + "</menupopup></menu></menubar></html>");
    ASSERT_TRUE(titles);
    ASSERT_EQ(titles->menus().size(), 1u);
    const auto& items = titles->menus()[0].items;
    ASSERT_EQ(items.size(), 2u) << "an overlong title is no title";
    EXPECT_EQ(describe(items[0].title), "'Short'");
    std::size_t depth = 1;
    for (const auto* item = &items[1]; !item->submenu.empty(); item = &item->submenu.front())
        ++depth;
    EXPECT_EQ(depth, GeckoMenuMarkup::deepestSubmenu - 1) << "deeper submenus are left out";
}

} // namespace
} // namespace pellam::platform
