#!/usr/bin/env python3
"""Fails when the program looks up a text that the English table lacks.

Collects every key the code looks up: the string literals handed to the localising calls below, the
literals that functions returning a LocalizedText return, and the keys that tables in code hold. Prints
each key missing from resources/en.lproj/Localizable.strings, and each function taking a LocalizedText
that the table of calls does not name yet (its keys would go unseen).

Usage: used_keys.py [source root]   (default: the checkout holding this script)
"""

import re
import sys
from pathlib import Path

# Calls whose string-literal arguments are lookup keys. A literal counts when it is a direct argument
# of the call, not one inside a nested call or braces (the values passed along with a pattern). Add a
# name here when the code gains a new localising helper.
LOOKUP_CALLS = [
    "L10n::string",  # the lookup itself
    "LocalizedText",  # a text to look up later
    "LocalizedText::counted",  # the same, in the form for a number
    "localizedString",  # a language table read directly (the automatic language's label)
    "localized",  # files' shorthands for L10n::string
    "qtText",  # the Qt form of L10n::string
    "label",  # settings rows and captions
    "caption",
    "picker",
    "pickerTitle",
    "addDisabled",  # status menu items
    "addCommand",
    "LumeSectionHeader",  # section headers translate their English text
    "LumeSectionHeaderView",
]

# Keys that code keeps in a table or a variable and looks up later: (file, pattern). Every string
# literal inside a match is a key, or only those inside its groups when the pattern has any.
KEY_TABLES = [
    # Modifier caps: the glyph (the cap) and the English name (the spoken word).
    ("PellamApp/view/ModifierCaps.cpp", r'\{Modifiers::\w+, "[^"]*", "[^"]*"\}'),
    # Named keys: the stored label when the cap shows a word, and always the spoken name.
    ("PellamApp/view/ModifierCaps.cpp", r'\{"(?:[^"\\]|\\.)*", "[^"]*", true\}'),
    ("PellamApp/view/ModifierCaps.cpp", r'\{"(?:[^"\\]|\\.)*", ("[^"]*"), false\}'),
    # The trigger hint, one pattern per mode.
    ("PellamApp/trigger/TriggerMode.cpp", r"pattern =[^;]*;"),
    # The welcome window's key cap.
    ("PellamApp/welcome/WelcomeView.cpp", r"triggerGlyph =[^;]*;"),
    # The automatic language's label.
    ("PellamApp/language/LanguageSelection.cpp", r"key =[^;]*;"),
]

# Where texts shown to the user are built.
SOURCE_FOLDERS = ["PellamApp", "PellamCore"]

LITERAL = re.compile(r'(?:u8)?"((?:[^"\\\n]|\\.)*)"')
ESCAPE = re.compile(r"\\(u[0-9a-fA-F]{4}|U[0-9a-fA-F]{8}|x[0-9a-fA-F]+|[0-7]{1,3}|.)")
SIMPLE_ESCAPES = {"n": "\n", "t": "\t", "r": "\r"}
QUOTED = re.compile(r'"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'')


def unescape(body):
    """A C++ literal's text, its escapes resolved (\\u2026 gives the ellipsis)."""

    def one(match):
        code = match.group(1)
        if code[0] in "uUx":
            return chr(int(code[1:], 16))
        if code[0] in "01234567":
            return chr(int(code, 8))
        return SIMPLE_ESCAPES.get(code, code)

    return ESCAPE.sub(one, body)


def without_comments(source):
    """The source with comments blanked out and string and character literals kept."""
    token = re.compile(r"//[^\n]*|/\*.*?\*/|" + QUOTED.pattern, re.S)
    return token.sub(lambda m: " " if m.group(0).startswith("/") else m.group(0), source)


def literals(text):
    """The string literals in `text`, adjacent ones joined as the compiler joins them."""
    keys = []
    last_end = None
    for match in LITERAL.finditer(text):
        piece = unescape(match.group(1))
        if last_end is not None and text[last_end : match.start()].strip() == "":
            keys[-1] += piece
        else:
            keys.append(piece)
        last_end = match.end()
    return keys


def direct_arguments(source, start):
    """The text of the call's arguments from `start` (just past its "(") that lies at the call's own
    level, with nested calls, braces and brackets left out."""
    depth = 0
    kept = []
    i = start
    while i < len(source):
        char = source[i]
        if char in "\"'":
            quoted = QUOTED.match(source, i)
            stop = quoted.end() if quoted else i + 1
            if depth == 0:
                kept.append(source[i:stop])
            i = stop
            continue
        if char in "({[":
            depth += 1
            kept.append(" ")
        elif char in ")}]":
            if depth == 0:
                break
            depth -= 1
        elif depth == 0:
            kept.append(char)
        i += 1
    return "".join(kept)


def body_from(source, start):
    """The text from `start` (just past a "{") to its matching "}"."""
    depth = 1
    i = start
    while i < len(source) and depth:
        depth += {"{": 1, "}": -1}.get(source[i], 0)
        i += 1
    return source[start:i]


def keys_of_calls(source):
    names = "|".join(re.escape(name) for name in sorted(LOOKUP_CALLS, key=len, reverse=True))
    call = re.compile(r"(?<![\w.>:])(?:" + names + r")\s*\(")
    keys = []
    for match in call.finditer(source):
        keys += literals(direct_arguments(source, match.end()))
    return keys


def keys_of_returns(source):
    """Literals returned by functions that return a LocalizedText."""
    function = re.compile(r"\bLocalizedText\s+[\w:]+\s*\([^;{)]*\)\s*(?:const\s*)?\{")
    keys = []
    for match in function.finditer(source):
        for statement in re.findall(r"\breturn\b([^;]*);", body_from(source, match.end())):
            keys += literals(statement)
    return keys


def keys_of_tables(root):
    """The keys of KEY_TABLES, and the entries that no longer match anything (their keys would go unseen)."""
    keys, stale = [], []
    for file, pattern in KEY_TABLES:
        path = root / file
        source = without_comments(path.read_text(encoding="utf-8")) if path.exists() else ""
        matches = list(re.finditer(pattern, source))
        if not matches:
            stale.append((file, pattern))
        for match in matches:
            parts = [g for g in match.groups() if g is not None] or [match.group(0)]
            for part in parts:
                keys += literals(part)
    return keys, stale


def helpers(source):
    """Names of the functions declared here with a LocalizedText parameter: localising helpers."""
    declaration = re.compile(r"(\w+)\s*\(([^()]*)\)")
    parameter = re.compile(r"\bLocalizedText\s*(?:&\s*|\s+)\w+")
    return {m.group(1) for m in declaration.finditer(source) if parameter.search(m.group(2))}


def unlisted_helpers(root):
    """Localising helpers that LOOKUP_CALLS does not name, with a file that declares each."""
    found = {}
    for folder in SOURCE_FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix in (".cpp", ".h"):
                for name in helpers(without_comments(path.read_text(encoding="utf-8"))):
                    if not any(call.split("::")[-1] == name for call in LOOKUP_CALLS):
                        found.setdefault(name, path.relative_to(root))
    return found


def used_keys(root):
    """Each key the program looks up, with the first file that looks it up."""
    found = {}
    for folder in SOURCE_FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            source = without_comments(path.read_text(encoding="utf-8"))
            for key in keys_of_calls(source) + keys_of_returns(source):
                found.setdefault(key, path.relative_to(root))
    keys, stale = keys_of_tables(root)
    for key in keys:
        found.setdefault(key, "a table in code")
    return found, stale


def table_keys(path):
    """The keys of a .strings table."""
    source = without_comments(path.read_text(encoding="utf-8-sig"))
    pair = re.compile(r'"((?:[^"\\]|\\.)*)"\s*=\s*"(?:[^"\\]|\\.)*"\s*;')
    return {unescape(match.group(1)) for match in pair.finditer(source)}


def main():
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2]
    english = table_keys(root / "resources/en.lproj/Localizable.strings")
    used, stale = used_keys(root)
    missing = sorted(key for key in used if key not in english)
    for key in missing:
        print(f'missing from the English table: "{key}" ({used[key]})')
    unlisted = unlisted_helpers(root)
    for name, path in sorted(unlisted.items()):
        print(f"{name} ({path}) takes a LocalizedText: add it to LOOKUP_CALLS")
    for file, pattern in stale:
        print(f"KEY_TABLES: {pattern} matches nothing in {file}: update it to the code")
    if missing or unlisted or stale:
        return 1
    print(f"{len(used)} keys looked up, all in the English table")
    return 0


if __name__ == "__main__":
    sys.exit(main())
