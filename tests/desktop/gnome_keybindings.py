#!/usr/bin/python3
"""Prints GNOME's keyboard shortcuts as GNOME Settings' keyboard panel lists them, as JSON: one
[section, title, [accelerator, ...]] per binding that has a key, in the language given (a gettext name,
"de"; "en" for none).

Read from what GNOME installs: the keybinding lists of every data folder
(gnome-control-center/keybindings/*.xml, a file name in an earlier folder hiding a later one), each list's
title and each binding's description translated through the list's gettext domain (GNOME Settings' own
when it names none), and the binding's keys from GSettings through GIO's Python bindings, with the custom
shortcuts last. Hidden entries, lists of other window managers, and empty or disabled keys are left out.

Python's gettext and GIO serve as the independent reader the tests compare with.
"""
import gettext
import glob
import json
import os
import sys
import xml.etree.ElementTree as ElementTree

from gi.repository import Gio

SETTINGS_DOMAIN = "gnome-control-center-2.0"
MEDIA_KEYS = "org.gnome.settings-daemon.plugins.media-keys"


def data_folders():
    home = os.environ.get("XDG_DATA_HOME") or os.path.expanduser("~/.local/share")
    dirs = os.environ.get("XDG_DATA_DIRS") or "/usr/local/share:/usr/share"
    return [home] + [d for d in dirs.split(":") if d]


def translator(domain, language):
    folders = [os.path.join(d, "locale") for d in data_folders()] + ["/usr/share/locale"]
    for folder in folders:
        try:
            return gettext.translation(domain, folder, languages=[language])
        except OSError:
            continue
    return gettext.NullTranslations()


def keys_of(schema_id, key, path=None):
    source = Gio.SettingsSchemaSource.get_default()
    schema = source.lookup(schema_id, True) if source else None
    if schema is None or not schema.has_key(key):
        return []
    settings = Gio.Settings.new_full(schema, None, path)
    value = settings.get_value(key).unpack()
    values = value if isinstance(value, list) else [value]
    return [v for v in values if isinstance(v, str) and v and v != "disabled"]


def main():
    language = sys.argv[1] if len(sys.argv) > 1 else "en"
    out = []
    seen_files = set()
    for folder in data_folders():
        for file in sorted(glob.glob(os.path.join(folder, "gnome-control-center", "keybindings", "*.xml"))):
            name = os.path.basename(file)
            if name in seen_files:
                continue
            seen_files.add(name)
            root = ElementTree.parse(file).getroot()
            if root.get("wm_name") not in (None, "Mutter", "GNOME Shell"):
                continue
            texts = translator(root.get("package") or SETTINGS_DOMAIN, language)
            section = texts.gettext(root.get("name") or "")
            for entry in root.findall("KeyListEntry"):
                key = entry.get("name")
                schema = entry.get("schema") or root.get("schema")
                description = entry.get("description")
                if not key or not schema or not description or entry.get("hidden") == "true":
                    continue
                context = entry.get("msgctxt")
                title = texts.pgettext(context, description) if context else texts.gettext(description)
                keys = keys_of(schema, key)
                if keys:
                    out.append([section, title, keys])
    settings_texts = translator(SETTINGS_DOMAIN, language)
    for path in keys_of(MEDIA_KEYS, "custom-keybindings"):
        schema = MEDIA_KEYS + ".custom-keybinding"
        name = keys_of(schema, "name", path)
        keys = keys_of(schema, "binding", path)
        if name and keys:
            out.append([settings_texts.gettext("Custom Shortcuts"), name[0], keys])
    json.dump(out, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
