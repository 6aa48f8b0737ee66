#include "MenuBarBuilder.h"

namespace pellam::fixture {

namespace {

bool parseAccelerator(const FixtureItem& item, guint& key, GdkModifierType& mods, std::string& error) {
    gtk_accelerator_parse(item.accel.c_str(), &key, &mods);
    if (key == 0) {
        error = "\"" + item.title + "\": the accelerator \"" + item.accel + "\" does not parse";
        return false;
    }
    return true;
}

// Menus filled on opening are checked up front, so that a bad file fails at start.
bool checkAccelerators(const std::vector<FixtureItem>& items, std::string& error) {
    for (const auto& item : items) {
        guint key = 0;
        GdkModifierType mods{};
        if ((!item.accel.empty() && !parseAccelerator(item, key, mods, error)) ||
            !checkAccelerators(item.items, error)) {
            return false;
        }
    }
    return true;
}

} // namespace

GtkWidget* MenuBarBuilder::build(const FixtureMenus& menus, std::string& error) {
    GtkWidget* menuBar = gtk_menu_bar_new();
    g_object_ref_sink(menuBar);
    for (const auto& menu : menus.menus()) {
        GtkWidget* title = menu.mnemonic ? gtk_menu_item_new_with_mnemonic(menu.label.c_str())
                                         : gtk_menu_item_new_with_label(menu.label.c_str());
        GtkWidget* items = newMenu();
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(title), items);
        gtk_menu_shell_append(GTK_MENU_SHELL(menuBar), title);
        const bool ok =
            menu.fillOnOpen ? checkAccelerators(menu.items, error) : fill(items, menu.items, error);
        if (!ok) {
            g_object_unref(menuBar);
            return nullptr;
        }
        if (menu.fillOnOpen) {
            fillLater(title, items, menu.items);
        }
    }
    labelAll();
    return menuBar; // the reference taken above is the caller's
}

GtkWidget* MenuBarBuilder::newMenu() {
    GtkWidget* menu = gtk_menu_new();
    gtk_menu_set_accel_group(GTK_MENU(menu), accelGroup_);
    return menu;
}

// Items get their labels only in labelAll: a label listens to every change of the accel group, so
// labelling each item before the next accelerator is added makes a menu of thousands of items take
// seconds to build.
bool MenuBarBuilder::fill(GtkWidget* menu, const std::vector<FixtureItem>& items, std::string& error) {
    for (const auto& item : items) {
        GtkWidget* widget = nullptr;
        if (item.separator) {
            widget = gtk_separator_menu_item_new();
        } else {
            widget = item.check ? gtk_check_menu_item_new() : gtk_menu_item_new();
            unlabelled_.emplace_back(widget, &item);
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
        gtk_widget_set_sensitive(widget, item.enabled);
        guint key = 0;
        GdkModifierType mods{};
        if (!item.accel.empty()) {
            if (!parseAccelerator(item, key, mods, error)) {
                return false;
            }
            gtk_widget_add_accelerator(widget, "activate", accelGroup_, key, mods, GTK_ACCEL_VISIBLE);
        }
        if (item.isSubmenu()) {
            GtkWidget* submenu = newMenu();
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), submenu);
            if (!fill(submenu, item.items, error)) {
                return false;
            }
        }
        // A placeholder stays hidden, the window's show_all too.
        if (item.hidden) {
            gtk_widget_set_no_show_all(widget, TRUE);
        } else {
            gtk_widget_show(widget);
        }
    }
    return true;
}

void MenuBarBuilder::labelAll() {
    for (const auto& [widget, item] : unlabelled_) {
        gtk_menu_item_set_use_underline(GTK_MENU_ITEM(widget), item->mnemonic);
        gtk_menu_item_set_label(GTK_MENU_ITEM(widget), item->label.c_str());
    }
    unlabelled_.clear();
}

// The menu stays empty until the pointer or the keyboard selects its title, the way applications build
// menus lazily; "show" covers a menu opened another way.
void MenuBarBuilder::fillLater(GtkWidget* title, GtkWidget* menu, const std::vector<FixtureItem>& items) {
    lazyMenus_.push_back(std::make_unique<LazyMenu>(LazyMenu{this, menu, &items, false}));
    LazyMenu* lazy = lazyMenus_.back().get();
    const auto callback =
        G_CALLBACK(+[](GtkWidget*, gpointer data) { fillNow(*static_cast<LazyMenu*>(data)); });
    g_signal_connect(title, "select", callback, lazy);
    g_signal_connect(menu, "show", callback, lazy);
}

void MenuBarBuilder::fillNow(LazyMenu& lazy) {
    if (lazy.filled) {
        return;
    }
    lazy.filled = true;
    std::string ignored; // checked when the menu bar was built
    lazy.builder->fill(lazy.menu, *lazy.items, ignored);
    lazy.builder->labelAll();
}

} // namespace pellam::fixture
