#pragma once

#include "FixtureMenus.h"

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pellam::fixture {

// Builds the GTK menu bar of a FixtureMenus. Accelerators go into one accel group, which is also every
// menu's accel group, as in most GTK applications; the accessible key binding of an item comes from there.
// The builder must outlive the menu bar: menus filled on opening read their items through it.
class MenuBarBuilder {
public:
    explicit MenuBarBuilder(GtkAccelGroup* accelGroup) : accelGroup_(accelGroup) {}
    MenuBarBuilder(const MenuBarBuilder&) = delete;
    MenuBarBuilder& operator=(const MenuBarBuilder&) = delete;

    // The menu bar, with one reference the caller owns; nothing, and error set, when an accelerator does
    // not parse.
    GtkWidget* build(const FixtureMenus& menus, std::string& error);

private:
    struct LazyMenu {
        MenuBarBuilder* builder;
        GtkWidget* menu;
        const std::vector<FixtureItem>* items;
        bool filled;
    };

    GtkWidget* newMenu();
    bool fill(GtkWidget* menu, const std::vector<FixtureItem>& items, std::string& error);
    void labelAll();
    void fillLater(GtkWidget* title, GtkWidget* menu, const std::vector<FixtureItem>& items);
    static void fillNow(LazyMenu& lazy);

    GtkAccelGroup* accelGroup_;
    std::vector<std::pair<GtkWidget*, const FixtureItem*>> unlabelled_;
    std::vector<std::unique_ptr<LazyMenu>> lazyMenus_;
};

} // namespace pellam::fixture
