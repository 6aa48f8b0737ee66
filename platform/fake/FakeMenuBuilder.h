#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "FakeElement.h"

namespace pellam::platform {

// The shortcut attributes of a menu item, as the menu reports them.
struct FakeShortcut {
    std::optional<std::string> character;
    std::optional<std::int64_t> virtualKey;
    std::optional<std::int64_t> glyph;
    std::optional<std::int64_t> modifiers; // the item mask; bit 8 marks "no command key"
};

// Builds menu bars in the shape the scraper reads: the bar's children are the menu-bar items (a system
// menu first), each item's first child is its menu, and an item that opens a submenu has it as first child.
class FakeMenuBuilder {
public:
    static FakeNode item(std::string title, std::optional<FakeShortcut> shortcut = std::nullopt,
                         std::vector<FakeNode> submenu = {});
    static FakeNode separator();
    static FakeNode menu(std::vector<FakeNode> items);
    // A menu-bar item with its menu of items.
    static FakeNode topMenu(std::string title, std::vector<FakeNode> items);
    // A menu bar of a system menu followed by the given menu-bar items.
    static FakeNode menuBar(std::vector<FakeNode> topMenus);
};

} // namespace pellam::platform
