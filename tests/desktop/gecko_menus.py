#!/usr/bin/python3
"""Prints the menu bar of a running Gecko program (Firefox, Thunderbird) with the given pid as JSON, in
the form menu_bar.py prints: one {"name", "role", "enabled", "visible", "keyBinding", "children"} per
top-level menu, its items under it.

Gecko puts a menu's items on the accessibility bus only once the menu has opened, so each top-level menu
is opened through its accessible "click" action, then each submenu in it likewise, down to --depth menu
levels (4; 0 lists the top-level menus without opening any); what the bus then shows is read, and Escape
closes the menus again. The menu bar may be hidden (Firefox and Thunderbird hide theirs until Alt is
pressed): its menus are on the bus all the same, and open from their action. Only menus are opened, never
an item. Keys go to the window in front, which should be the program's.

Waits up to --wait seconds (10) for the menu bar; exit status 1 when it does not show up or a top-level
menu does not open. A submenu that does not open keeps no items and gets a line on stderr; a disabled one
is not opened.

The desktop's own AT-SPI client, pyatspi, serves as the independent reader the tests compare with.
"""
import argparse
import json
import sys
import time

import pyatspi

# The same look-ups as the reader of other toolkits' menu bars.
from menu_bar import find_application, wait_for

ESCAPE = 0xFF1B  # keysyms
ALT = 0xFFE9
# A menu's items once it has opened: those its scripts add while it opens come within this time.
SETTLED = 0.4
MOST_ITEMS = 500


# Gecko's main window holds its menu bar near the top; the document holds none.
def find_menu_bar(node, depth=0):
    role = node.getRole()
    if role == pyatspi.ROLE_MENU_BAR:
        return node
    if depth > 4 or role in (pyatspi.ROLE_DOCUMENT_WEB, pyatspi.ROLE_MENU, pyatspi.ROLE_TABLE,
                             pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TREE, pyatspi.ROLE_LIST):
        return None
    for child in node:
        if child is not None:
            found = find_menu_bar(child, depth + 1)
            if found is not None:
                return found
    return None


def click(node):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    action.doAction(names.index("click") if "click" in names else 0)


def press(keysym):
    # Pressed and released, into the window in front.
    pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)
    time.sleep(0.15)


def displayed(bar):
    # A hidden menu bar stays on the bus, its menus not showing (Thunderbird's keeps its own state).
    return bar[0].getState().contains(pyatspi.STATE_SHOWING)


def close(bar, hidden):
    """Closes what is open of the menu bar and, when it was hidden, hides it again."""
    for _ in range(8):
        if not any(menu.getState().contains(pyatspi.STATE_EXPANDED) for menu in bar):
            break
        press(ESCAPE)
    if hidden and displayed(bar):
        # Firefox's menu bar leaves with a second Escape, Thunderbird's only with Alt, which is
        # Firefox's way as well.
        press(ALT)
        wait_for(lambda: not displayed(bar), 2)


def open_menu(menu):
    """Opens the menu and waits until its items stop changing; False when it did not open."""
    click(menu)
    # Gecko leaves a closed menu's items on the bus; the menu is expanded while open.
    if not wait_for(lambda: menu.getState().contains(pyatspi.STATE_EXPANDED), 5):
        return False
    count = menu.childCount
    stable_since = time.monotonic()
    deadline = stable_since + 5
    while time.monotonic() - stable_since < SETTLED and time.monotonic() < deadline:
        time.sleep(0.05)
        if menu.childCount != count:
            count = menu.childCount
            stable_since = time.monotonic()
    return True


def describe(node, depth):
    states = node.getState()
    entry = {
        "name": node.name,
        "role": node.getRoleName(),
        "enabled": states.contains(pyatspi.STATE_SENSITIVE),
        "visible": states.contains(pyatspi.STATE_VISIBLE),
    }
    try:
        action = node.queryAction()
        entry["keyBinding"] = action.getKeyBinding(0) if action.nActions > 0 else ""
    except Exception:
        entry["keyBinding"] = ""
    entry["children"] = []
    # A disabled submenu does not open (History's Recently Closed Tabs with none closed).
    if node.getRole() == pyatspi.ROLE_MENU and depth > 0 and entry["enabled"]:
        if open_menu(node):
            entry["children"] = read_menu(node, depth - 1)
            press(ESCAPE)  # back to the menu that holds it
        else:
            print("submenu %r did not open" % node.name, file=sys.stderr)
    return entry


def read_menu(menu, depth):
    """The open menu's items, its submenus opened and read too down to `depth` more levels."""
    items = []
    for index in range(min(menu.childCount, MOST_ITEMS)):
        child = menu[index]
        # What the open menu shows: an entry that is not visible is not on screen.
        if child is not None and child.getState().contains(pyatspi.STATE_VISIBLE):
            items.append(describe(child, depth))
    return items


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("pid", type=int)
    parser.add_argument("--depth", type=int, default=4)
    parser.add_argument("--wait", type=float, default=10)
    args = parser.parse_args()

    def menu_bar():
        app = find_application(args.pid)
        bar = find_menu_bar(app) if app is not None else None
        return bar if bar is not None and bar.childCount > 0 else None

    bar = wait_for(menu_bar, args.wait)
    if bar is None:
        print("no menu bar for pid %d on the accessibility bus" % args.pid, file=sys.stderr)
        return 1
    hidden = not displayed(bar)
    menus = []
    for menu in bar:
        if menu is None or menu.getRole() != pyatspi.ROLE_MENU:
            continue
        items = []
        if args.depth > 0:
            opened = open_menu(menu)
            items = read_menu(menu, args.depth - 1) if opened else []
            close(bar, hidden)
            if not opened:
                print("menu %r did not open" % menu.name, file=sys.stderr)
                return 1
        entry = describe(menu, 0)
        entry["children"] = items
        menus.append(entry)
    json.dump(menus, sys.stdout, ensure_ascii=False)
    return 0


if __name__ == "__main__":
    sys.exit(main())
