#include "AcceleratorKeySequence.h"

#include <xkbcommon/xkbcommon.h>

#include <QChar>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string>
#include <utility>

namespace pellam::fixture {

namespace {

// Keys without a printable character, by their key names.
constexpr std::array<std::pair<std::string_view, Qt::Key>, 29> namedKeys{{
    {"Return", Qt::Key_Return},
    {"Tab", Qt::Key_Tab},
    {"ISO_Left_Tab", Qt::Key_Backtab},
    {"BackSpace", Qt::Key_Backspace},
    {"Escape", Qt::Key_Escape},
    {"Delete", Qt::Key_Delete},
    {"Insert", Qt::Key_Insert},
    {"Home", Qt::Key_Home},
    {"End", Qt::Key_End},
    {"Page_Up", Qt::Key_PageUp},
    {"Prior", Qt::Key_PageUp},
    {"Page_Down", Qt::Key_PageDown},
    {"Next", Qt::Key_PageDown},
    {"Left", Qt::Key_Left},
    {"Right", Qt::Key_Right},
    {"Up", Qt::Key_Up},
    {"Down", Qt::Key_Down},
    {"Help", Qt::Key_Help},
    {"Menu", Qt::Key_Menu},
    {"Print", Qt::Key_Print},
    {"Pause", Qt::Key_Pause},
    {"Scroll_Lock", Qt::Key_ScrollLock},
    {"Num_Lock", Qt::Key_NumLock},
    {"Caps_Lock", Qt::Key_CapsLock},
    {"Clear", Qt::Key_Clear},
    {"Find", Qt::Key_Find},
    {"Undo", Qt::Key_Undo},
    {"Redo", Qt::Key_Redo},
    {"Cancel", Qt::Key_Cancel},
}};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// GTK reads modifier names without regard to case.
std::optional<Qt::KeyboardModifier> modifier(std::string_view name) {
    const std::pair<std::string_view, Qt::KeyboardModifier> names[] = {
        {"Primary", Qt::ControlModifier}, {"Control", Qt::ControlModifier}, {"Ctrl", Qt::ControlModifier},
        {"Ctl", Qt::ControlModifier},     {"Shift", Qt::ShiftModifier},     {"Shft", Qt::ShiftModifier},
        {"Alt", Qt::AltModifier},         {"Mod1", Qt::AltModifier},        {"Super", Qt::MetaModifier},
        {"Meta", Qt::MetaModifier},
    };
    for (const auto& [known, mod] : names) {
        if (equalsIgnoringCase(name, known)) {
            return mod;
        }
    }
    return std::nullopt;
}

std::optional<Qt::Key> functionKey(std::string_view name) {
    int number = 0;
    if (name.size() < 2 || name.front() != 'F') {
        return std::nullopt;
    }
    const auto [end, error] = std::from_chars(name.data() + 1, name.data() + name.size(), number);
    if (error != std::errc() || end != name.data() + name.size() || number < 1 || number > 35) {
        return std::nullopt;
    }
    return static_cast<Qt::Key>(Qt::Key_F1 + number - 1);
}

std::optional<Qt::Key> namedKey(std::string_view name) {
    for (const auto& [known, key] : namedKeys) {
        if (name == known) {
            return key;
        }
    }
    return functionKey(name);
}

// A printable key is Qt's key of its character: the upper-case code point, as Qt's keyboard gives it.
std::optional<Qt::Key> printableKey(xkb_keysym_t sym) {
    const char32_t character = xkb_keysym_to_utf32(sym);
    if (character == 0 || !QChar::isPrint(character)) {
        return std::nullopt;
    }
    return static_cast<Qt::Key>(QChar::toUpper(character));
}

// The key of a key name; keypad keys ("KP_Enter", "KP_Home", "KP_1") carry the keypad modifier.
std::optional<QKeyCombination> keyOf(std::string_view name) {
    // Only names GTK knows: the tables below would take "KP_Return" for the Return key.
    const xkb_keysym_t sym = xkb_keysym_from_name(std::string(name).c_str(), XKB_KEYSYM_NO_FLAGS);
    if (sym == XKB_KEY_NoSymbol) {
        return std::nullopt;
    }
    const bool keypad = name.starts_with("KP_");
    const Qt::KeyboardModifiers modifiers = keypad ? Qt::KeypadModifier : Qt::NoModifier;
    if (keypad) {
        name.remove_prefix(3);
    }
    std::optional<Qt::Key> found = keypad && name == "Enter" ? Qt::Key_Enter : namedKey(name);
    if (!found) {
        found = printableKey(sym);
    }
    if (!found) {
        return std::nullopt;
    }
    return QKeyCombination(modifiers, *found);
}

} // namespace

std::optional<QKeySequence> AcceleratorKeySequence::convert(std::string_view accelerator) {
    Qt::KeyboardModifiers modifiers;
    while (accelerator.starts_with('<')) {
        const auto close = accelerator.find('>');
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        const auto mod = modifier(accelerator.substr(1, close - 1));
        if (!mod) {
            return std::nullopt;
        }
        modifiers |= *mod;
        accelerator.remove_prefix(close + 1);
    }
    const auto combination = keyOf(accelerator);
    if (!combination) {
        return std::nullopt;
    }
    return QKeySequence(QKeyCombination(modifiers | combination->keyboardModifiers(), combination->key()));
}

} // namespace pellam::fixture
