#!/usr/bin/python3
"""Prints the menu bar of the application with the given pid as the accessibility bus shows it, as JSON:
one {"name", "role", "enabled", "visible", "keyBinding", "children"} per menu-bar child, down to --depth
levels.
With --open TITLE it first opens that top-level menu and waits until the menu has items.
Where the application has several menu bars, the one on screen is printed (showing, visible and with
room on screen). Waits up to --wait seconds (10) for the application; exit status 1 when it or the menu
does not show up.

The desktop's own AT-SPI client, pyatspi, serves as the independent reader the tests compare with.
"""
import argparse
import json
import sys
import time

import pyatspi


def find_application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            pass  # an application that went away while listing
    return None


# Widgets that never hold a menu bar; a spreadsheet's table alone has billions of cells to list.
NO_MENU_BAR = {
    pyatspi.ROLE_MENU, pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_POPUP_MENU, pyatspi.ROLE_TABLE,
    pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_LIST, pyatspi.ROLE_TEXT,
    pyatspi.ROLE_PARAGRAPH, pyatspi.ROLE_DOCUMENT_FRAME, pyatspi.ROLE_DOCUMENT_SPREADSHEET,
    pyatspi.ROLE_DOCUMENT_PRESENTATION, pyatspi.ROLE_DOCUMENT_TEXT, pyatspi.ROLE_DOCUMENT_WEB,
    pyatspi.ROLE_TOOL_BAR, pyatspi.ROLE_STATUS_BAR,
}


def menu_bars(node, found, depth=0):
    role = node.getRole()
    if role == pyatspi.ROLE_MENU_BAR:
        found.append(node)
        return
    if depth > 8 or role in NO_MENU_BAR:
        return
    for child in node:
        if child is not None:
            menu_bars(child, found, depth + 1)


def on_screen(bar):
    states = bar.getState()
    if not (states.contains(pyatspi.STATE_SHOWING) and states.contains(pyatspi.STATE_VISIBLE)):
        return False
    extents = bar.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return extents.width > 0 and extents.height > 0


def find_menu_bar(app):
    found = []
    menu_bars(app, found)
    shown = [bar for bar in found if on_screen(bar)]
    return (shown or found or [None])[0]


def has_items(menu):
    # GTK lists a menu's items under the menu; Qt under the one popup menu the menu holds.
    if menu.childCount == 1 and menu[0].getRole() == pyatspi.ROLE_POPUP_MENU:
        return menu[0].childCount > 0
    return menu.childCount > 0


def describe(node, depth):
    entry = {
        "name": node.name,
        "role": node.getRoleName(),
        "enabled": node.getState().contains(pyatspi.STATE_SENSITIVE),
        "visible": node.getState().contains(pyatspi.STATE_VISIBLE),
    }
    # Asked even when the item offers no action: a disabled item has none, yet keeps its accelerator.
    try:
        entry["keyBinding"] = node.queryAction().getKeyBinding(0) or ""
    except Exception:
        entry["keyBinding"] = ""
    entry["children"] = [describe(child, depth - 1) for child in node] if depth > 0 else []
    return entry


def wait_for(condition, seconds):
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(0.1)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("pid", type=int)
    parser.add_argument("--depth", type=int, default=20)
    parser.add_argument("--open")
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
    if args.open is not None:
        menu = next((child for child in bar if child.name == args.open), None)
        if menu is None:
            print("no menu %r" % args.open, file=sys.stderr)
            return 1
        menu.queryAction().doAction(0)
        if not wait_for(lambda: has_items(menu), 10):
            print("menu %r stayed empty" % args.open, file=sys.stderr)
            return 1
    json.dump([describe(child, args.depth) for child in bar], sys.stdout, ensure_ascii=False)
    return 0


if __name__ == "__main__":
    sys.exit(main())
