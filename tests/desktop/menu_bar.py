#!/usr/bin/python3
"""Prints the menu bar of the application with the given pid as the accessibility bus shows it, as JSON:
one {"name", "role", "enabled", "keyBinding", "children"} per menu-bar child, down to --depth levels.
With --open TITLE it first opens that top-level menu and waits until the menu has items.
Waits up to 10 seconds for the application; exit status 1 when it or the menu does not show up.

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


def find_menu_bar(node, depth=0):
    if node.getRole() == pyatspi.ROLE_MENU_BAR:
        return node
    if depth > 6:
        return None
    for child in node:
        found = find_menu_bar(child, depth + 1) if child is not None else None
        if found is not None:
            return found
    return None


def describe(node, depth):
    entry = {
        "name": node.name,
        "role": node.getRoleName(),
        "enabled": node.getState().contains(pyatspi.STATE_SENSITIVE),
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
    parser.add_argument("--depth", type=int, default=10)
    parser.add_argument("--open")
    args = parser.parse_args()

    def menu_bar():
        app = find_application(args.pid)
        bar = find_menu_bar(app) if app is not None else None
        return bar if bar is not None and bar.childCount > 0 else None

    bar = wait_for(menu_bar, 10)
    if bar is None:
        print("no menu bar for pid %d on the accessibility bus" % args.pid, file=sys.stderr)
        return 1
    if args.open is not None:
        menu = next((child for child in bar if child.name == args.open), None)
        if menu is None:
            print("no menu %r" % args.open, file=sys.stderr)
            return 1
        menu.queryAction().doAction(0)
        if not wait_for(lambda: menu.childCount > 0, 10):
            print("menu %r stayed empty" % args.open, file=sys.stderr)
            return 1
    json.dump([describe(child, args.depth) for child in bar], sys.stdout, ensure_ascii=False)
    return 0


if __name__ == "__main__":
    sys.exit(main())
