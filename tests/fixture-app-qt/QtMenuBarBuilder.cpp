#include "QtMenuBarBuilder.h"

#include "AcceleratorKeySequence.h"

#include <QAction>
#include <QMenu>

namespace pellam::fixture {

namespace {

bool checkItems(const std::vector<FixtureItem>& items, std::string& error) {
    for (const auto& item : items) {
        if (!item.accel.empty() && !AcceleratorKeySequence::convert(item.accel)) {
            // The GTK app's words, so that one table of bad files serves both apps' tests.
            error = "\"" + item.title + "\": the accelerator \"" + item.accel + "\" does not parse";
            return false;
        }
        if (!checkItems(item.items, error)) {
            return false;
        }
    }
    return true;
}

void fill(QMenu& menu, const std::vector<FixtureItem>& items) {
    for (const auto& item : items) {
        if (item.separator) {
            menu.addSeparator();
            continue;
        }
        const QString text = QtMenuBarBuilder::text(item.label, item.mnemonic);
        QAction* action = nullptr;
        if (item.isSubmenu()) {
            QMenu* submenu = menu.addMenu(text);
            fill(*submenu, item.items);
            action = submenu->menuAction();
        } else {
            action = menu.addAction(text);
        }
        action->setCheckable(item.check);
        action->setEnabled(item.enabled);
        action->setVisible(!item.hidden);
        if (const auto keys = AcceleratorKeySequence::convert(item.accel)) {
            action->setShortcut(*keys);
        }
    }
}

} // namespace

bool QtMenuBarBuilder::check(const FixtureMenus& menus, std::string& error) {
    for (const auto& menu : menus.menus()) {
        if (!checkItems(menu.items, error)) {
            return false;
        }
    }
    return true;
}

std::unique_ptr<QMenuBar> QtMenuBarBuilder::build(const FixtureMenus& menus, std::string& error) {
    if (!check(menus, error)) {
        return nullptr;
    }
    auto menuBar = std::make_unique<QMenuBar>();
    for (const auto& menu : menus.menus()) {
        QMenu* items = menuBar->addMenu(text(menu.label, menu.mnemonic));
        if (!menu.fillOnOpen) {
            fill(*items, menu.items);
            continue;
        }
        // Empty until it first opens, the way applications build menus lazily.
        QObject::connect(items, &QMenu::aboutToShow, items, [items, &list = menu.items] {
            if (items->isEmpty()) {
                fill(*items, list);
            }
        });
    }
    return menuBar;
}

QString QtMenuBarBuilder::text(std::string_view label, bool mnemonic) {
    std::string out;
    for (std::size_t i = 0; i < label.size(); ++i) {
        if (label[i] == '&') {
            out += "&&";
        } else if (mnemonic && label[i] == '_' && i + 1 < label.size()) {
            const bool literal = label[i + 1] == '_';
            out += literal ? '_' : '&';
            i += literal ? 1 : 0;
        } else {
            out += label[i];
        }
    }
    return QString::fromStdString(out);
}

} // namespace pellam::fixture
