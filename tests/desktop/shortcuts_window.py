#!/usr/bin/python3
"""Prints the shortcuts window a GTK program carries in its resource bundle, its titles in one language,
as JSON: [{"group": title, "shortcuts": [[title, accelerator], ...]}, ...].

    shortcuts_window.py (--pid PID | --exe PROGRAM) --language LANGUAGE [--locale-dir FOLDER]...

The bundle is read with GLib's own `gresource` tool from the program's ELF sections, the builder file
with Python's XML parser, and the titles through Python's gettext: pgettext for a title with a context,
in the domain the file names (<interface domain="...">), else the program's file name. Catalogs are
looked up in each locale folder in turn; without any given, beside the program (../share/locale), then
in /usr/share/locale. An untranslatable title stays as it is.

What the window shows without a key is left out: gestures, items without an accelerator of their own
(one naming only an action gets its key from the running program) and items without a title; so are
groups left with nothing. An item with several accelerators is listed with its first, the one the
window shows first. Exit status 1 when the program carries no shortcuts window.

The tests compare Pellam's own reader with this one, which shares no code with it.
"""
import argparse
import gettext
import json
import os
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

TRUE = {"yes", "true", "1", "y", "t"}


def resources(program):
    listed = subprocess.run(["gresource", "list", program], capture_output=True, text=True, check=False)
    return listed.stdout.split() if listed.returncode == 0 else []


def extract(program, path):
    extracted = subprocess.run(["gresource", "extract", program, path], capture_output=True, check=False)
    return extracted.stdout if extracted.returncode == 0 else None


def window_in(program):
    """The root of the first builder file in the bundle that holds a GtkShortcutsWindow, or None."""
    for path in resources(program):
        name = path.rsplit("/", 1)[-1]
        if not name.endswith(".ui") or ("shortcuts" not in name and "help-overlay" not in name):
            continue
        data = extract(program, path)
        if data is None:
            continue
        try:
            root = ElementTree.fromstring(data)
        except ElementTree.ParseError:
            continue
        if root.find(".//object[@class='GtkShortcutsWindow']") is not None:
            return root
    return None


def properties(obj):
    return {prop.get("name"): prop for prop in obj.findall("property")}


def catalog(domain, language, folders):
    """GNU gettext's choice for LANGUAGE=language: its code ("de_AT"), then the language alone ("de"),
    each looked up in every folder; a charset or modifier is not part of the folder's name. (Python's
    own gettext.find expands "de" to "de_DE" first, which GNU gettext does not.)"""
    code = language.split("@")[0].split(".")[0]
    codes = [code] + ([code.split("_")[0]] if "_" in code else [])
    for code in codes:
        for folder in folders:
            found = os.path.join(folder, code, "LC_MESSAGES", domain + ".mo")
            if os.path.isfile(found):
                with open(found, "rb") as catalog_file:
                    return gettext.GNUTranslations(catalog_file)
    return gettext.NullTranslations()


def translate(prop, translations):
    text = prop.text or ""
    if prop.get("translatable", "").lower() not in TRUE:
        return text
    context = prop.get("context")
    return translations.pgettext(context, text) if context else translations.gettext(text)


def objects_of(node, cls):
    """The objects of that class below node, in document order."""
    return [obj for obj in node.iter("object") if obj.get("class") == cls]


def groups(root, translations):
    out = []
    window = root.find(".//object[@class='GtkShortcutsWindow']")
    for group in objects_of(window, "GtkShortcutsGroup"):
        group_props = properties(group)
        listed = []
        for item in objects_of(group, "GtkShortcutsShortcut"):
            props = properties(item)
            kind = props["shortcut-type"].text if "shortcut-type" in props else "accelerator"
            accelerators = (props["accelerator"].text or "").split() if "accelerator" in props else []
            title = translate(props["title"], translations) if "title" in props else ""
            if kind == "accelerator" and accelerators and title:
                listed.append([title, accelerators[0]])
        if listed:
            title = translate(group_props["title"], translations) if "title" in group_props else ""
            out.append({"group": title, "shortcuts": listed})
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    which = parser.add_mutually_exclusive_group(required=True)
    which.add_argument("--pid", type=int)
    which.add_argument("--exe")
    parser.add_argument("--language", required=True)
    parser.add_argument("--locale-dir", action="append", default=[])
    args = parser.parse_args()

    # A running program is read through its process's link, which reaches it even when replaced since.
    program = f"/proc/{args.pid}/exe" if args.pid is not None else args.exe
    path = os.path.realpath(program)
    folders = args.locale_dir or [
        os.path.normpath(os.path.join(os.path.dirname(path), "..", "share", "locale")),
        "/usr/share/locale",
    ]

    root = window_in(program)
    if root is None:
        print("no shortcuts window in " + path, file=sys.stderr)
        return 1
    domain = root.get("domain") or os.path.basename(path)
    json.dump(groups(root, catalog(domain, args.language, folders)), sys.stdout)
    print()
    return 0


if __name__ == "__main__":
    sys.exit(main())
