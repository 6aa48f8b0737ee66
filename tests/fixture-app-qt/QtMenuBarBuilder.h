#pragma once

#include "FixtureMenus.h"

#include <QMenuBar>
#include <QString>

#include <memory>
#include <string>
#include <string_view>

namespace pellam::fixture {

// Builds the Qt menu bar of a FixtureMenus: a QMenu per menu, a QAction per command with the shortcut of
// its accelerator. Menus filled on opening read their items from the FixtureMenus when they are about to
// show, so it must outlive the menu bar.
class QtMenuBarBuilder {
public:
    // False, and error naming the item, when an accelerator has no Qt shortcut. Needs no application
    // object, so a bad file is refused before Qt starts.
    static bool check(const FixtureMenus& menus, std::string& error);

    // The menu bar; nothing, and error set, when check fails.
    static std::unique_ptr<QMenuBar> build(const FixtureMenus& menus, std::string& error);

    // A label as Qt writes it: GTK's mnemonic form "_Save" becomes "&Save" ("__" an underscore), and a
    // literal "&" becomes "&&".
    static QString text(std::string_view label, bool mnemonic);
};

} // namespace pellam::fixture
