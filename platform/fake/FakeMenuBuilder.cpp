#include "FakeMenuBuilder.h"

namespace pellam::platform {

FakeNode FakeMenuBuilder::item(std::string title, std::optional<FakeShortcut> shortcut,
                               std::vector<FakeNode> submenu) {
    auto node = FakeElement::make("AXMenuItem");
    node->set("AXTitle", std::move(title)).set("AXEnabled", true);
    if (shortcut) {
        if (shortcut->character) {
            node->set("AXMenuItemCmdChar", *shortcut->character);
        }
        if (shortcut->virtualKey) {
            node->set("AXMenuItemCmdVirtualKey", *shortcut->virtualKey);
        }
        if (shortcut->glyph) {
            node->set("AXMenuItemCmdGlyph", *shortcut->glyph);
        }
        if (shortcut->modifiers) {
            node->set("AXMenuItemCmdModifiers", *shortcut->modifiers);
        }
    }
    node->setChildren(submenu.empty() ? std::vector<FakeNode>{}
                                      : std::vector<FakeNode>{menu(std::move(submenu))});
    return node;
}

FakeNode FakeMenuBuilder::separator() {
    auto node = FakeElement::make("AXMenuItem");
    node->set("AXTitle", std::string{}).setChildren({});
    return node;
}

FakeNode FakeMenuBuilder::menu(std::vector<FakeNode> items) {
    auto node = FakeElement::make("AXMenu");
    node->setChildren(std::move(items));
    return node;
}

FakeNode FakeMenuBuilder::topMenu(std::string title, std::vector<FakeNode> items) {
    auto node = FakeElement::make("AXMenuBarItem", std::move(title));
    node->setChildren({menu(std::move(items))});
    return node;
}

FakeNode FakeMenuBuilder::menuBar(std::vector<FakeNode> topMenus) {
    auto bar = FakeElement::make("AXMenuBar");
    topMenus.insert(topMenus.begin(), topMenu("System", {item("About This Computer")}));
    bar->setChildren(std::move(topMenus));
    return bar;
}

} // namespace pellam::platform
