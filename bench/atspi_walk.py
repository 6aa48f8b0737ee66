#!/usr/bin/python3
"""The reference AT-SPI client for bench/AtspiBench.cpp: walks one application's menu bar through
pyatspi, reading the name, role, children and key binding of every item (GTK's items and Qt's alike). Serves requests on stdin:
each line "walk" is answered with the walk's seconds and the number of items read."""
import sys
import time

import pyatspi


def find_app(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def find_menu_bar(node, depth=0):
    if node.getRole() == pyatspi.ROLE_MENU_BAR:
        return node
    if depth >= 6 or node.getRole() in (pyatspi.ROLE_MENU, pyatspi.ROLE_MENU_ITEM):
        return None
    for child in node:
        if child is not None:
            found = find_menu_bar(child, depth + 1)
            if found is not None:
                return found
    return None


def walk(node, depth, read):
    for child in node:
        if child is None:
            continue
        child.name
        child.getRole()
        if depth >= 1:
            try:
                child.queryAction().getKeyBinding(0)
            except Exception:
                pass  # no Action interface (Qt's popup menus have none)
        read[0] += 1
        if child.childCount > 0:
            walk(child, depth + 1, read)


def main():
    pid = int(sys.argv[1])
    for line in sys.stdin:
        if line.strip() != "walk":
            continue
        start = time.perf_counter()
        read = [0]
        app = find_app(pid)
        bar = find_menu_bar(app) if app is not None else None
        if bar is not None:
            walk(bar, 0, read)
        print(f"{time.perf_counter() - start:.6f} {read[0]}", flush=True)


if __name__ == "__main__":
    main()
