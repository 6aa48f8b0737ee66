#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellam::platform {

// The menu bar a Gecko program (Firefox, Thunderbird) declares in its main window's markup, the
// browser.xhtml or messenger.xhtml in its omni.ja, with the keys of the window's key sets. Gecko builds a
// menu's accessible items only when the menu opens, so this is where the whole menu bar can be read.
// Texts stay unresolved: a Fluent id for the window's .ftl files, or a DTD entity for its .dtd files.
class GeckoMenuMarkup {
public:
    // A title as the markup gives it: a Fluent message whose .label attribute is the text, a DTD entity
    // (label="&fileMenu.label;"), a literal label, or more than one of these.
    struct Text {
        bool operator==(const Text&) const = default;
        std::string l10nId;
        std::string entity;
        std::string label;
        std::string l10nArgs; // the arguments the message is given, as JSON ("{"tabCount": 1}")
    };
    struct Item {
        bool operator==(const Item&) const = default;
        Text title;
        std::string keyId; // the id of the <key> that gives its shortcut, empty when none
        bool separator = false;
        bool isSubmenu = false;
        std::vector<Item> submenu;
    };
    struct Menu {
        bool operator==(const Menu&) const = default;
        Text title;
        std::vector<Item> items;
    };
    // A <key> as written. Its character comes from `key`, else from the .key attribute of its Fluent
    // message, else from the entity in keyEntity; a named key likewise from `keycode` ("VK_F5"), the
    // message's .keycode or keycodeEntity. Modifiers are Gecko's ("accel,shift").
    struct Key {
        bool operator==(const Key&) const = default;
        std::string key;
        std::string keycode;
        std::string modifiers;
        std::string l10nId;
        std::string keyEntity;
        std::string keycodeEntity;
    };

    // Absent when the text is not well-formed XML, is larger than largestMarkup, or holds no menu bar.
    static std::optional<GeckoMenuMarkup> parse(std::string_view xhtml);

    // The visible top-level menus of the first menu bar, in markup order. Hidden menus and items are left
    // out, and so are items with no title (placeholders that scripts fill in); separators stay as written.
    const std::vector<Menu>& menus() const { return menus_; }
    // The key with that id from any key set of the window, the first one when several share it.
    const Key* key(std::string_view id) const;
    // The Fluent files the window links (href="browser/menubar.ftl"), in order, each once.
    const std::vector<std::string>& localizations() const { return localizations_; }
    // The DTD files its entities come from (chrome://messenger/locale/messenger.dtd), in order, each once.
    const std::vector<std::string>& dtds() const { return dtds_; }

    // Caps on what a window's markup may hold; what lies past them is left out.
    static constexpr std::size_t largestMarkup = 8 << 20;
    static constexpr std::size_t longestText = 2048; // an attribute longer than this counts as absent
    static constexpr std::size_t mostMenus = 64;
    static constexpr std::size_t mostItems = 8192; // in all menus together
    static constexpr std::size_t mostKeys = 4096;
    static constexpr std::size_t mostFiles = 256;    // of localizations and of DTDs each
    static constexpr std::size_t deepestSubmenu = 8; // levels of menus, the top-level one included
    static constexpr std::size_t deepestElement = 256;

private:
    std::vector<Menu> menus_;
    std::map<std::string, Key, std::less<>> keys_;
    std::vector<std::string> localizations_;
    std::vector<std::string> dtds_;
};

} // namespace pellam::platform
