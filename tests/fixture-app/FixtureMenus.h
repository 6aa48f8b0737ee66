#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellam::fixture {

// One entry of a menu: a command, a separator or a submenu (a command with items).
struct FixtureItem {
    std::string title; // as the accessibility bus shows it: a mnemonic's underscore is already removed
    std::string label; // as given to GTK: the title, or with "mnemonic" its underscore form
    std::string accel; // GTK accelerator syntax, e.g. "<Primary><Shift>s"; empty when none
    bool separator = false;
    bool enabled = true;
    bool hidden = false; // in the menu, never shown, as an application's placeholders are
    bool check = false;
    bool mnemonic = false;
    std::vector<FixtureItem> items; // a submenu's entries
    bool isSubmenu() const { return !items.empty(); }
};

struct FixtureMenu {
    std::string title;
    std::string label;
    bool mnemonic = false;
    bool fillOnOpen = false; // the menu stays empty until it is opened
    std::vector<FixtureItem> items;
};

// The menu bar of the fixture app, read from a JSON file:
//
//   {"menus": [{"title": "File", "fillOnOpen": false, "items": [ITEM, ...]}, ...]}
//
// where ITEM is one of
//   {"title": "New", "accel": "<Primary>n"}          accel optional, GTK accelerator syntax
//   {"separator": true}
//   {"title": "Bold", "check": true}
//   {"title": "X", "enabled": false}
//   {"title": "X", "hidden": true}                   in the menu but never shown
//   {"title": "Open Recent", "items": [ITEM, ...]}   a submenu
//   {"generate": {"count": 5000, "title": "Font %d", "accel": "<Primary><Alt>%c"}}   "hidden" optional
// A generated entry stands for count commands: %d is the number from 1, %c a letter a-z cycling from a.
// Menus and commands may add "mnemonic": true; their title then marks the mnemonic GTK's way ("_Save",
// "__" for an underscore). The desktop tests read the same files to know what the app shows.
class FixtureMenus {
public:
    // On failure returns nothing and sets error to a message naming the place in the file.
    static std::optional<FixtureMenus> load(const std::filesystem::path& file, std::string& error);
    static std::optional<FixtureMenus> parse(std::string_view json, std::string& error);

    const std::vector<FixtureMenu>& menus() const { return menus_; }

private:
    std::vector<FixtureMenu> menus_;
};

} // namespace pellam::fixture
