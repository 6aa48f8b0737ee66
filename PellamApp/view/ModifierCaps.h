#pragma once

#include <array>
#include <string>
#include <vector>

#include "KeyCombo.h"

namespace pellam {

// The words on key caps in the current language, looked up once and then used for many combinations:
// the modifiers (Ctrl, Alt, Shift, Super, Fn), the named keys in the words Linux desktops use (Del,
// Backspace, Esc, Enter, PgUp, ...) and the names a screen reader speaks for them.
class ModifierCaps {
public:
    static ModifierCaps current();

    // One label per cap: the modifiers in display order, then the key.
    std::vector<std::string> labels(const KeyCombo& combo) const;
    // The key's cap: a named key's word, any other key as it stands.
    std::string keyLabel(const std::string& key) const;
    // The combination in words, as a screen reader speaks it ("Shift Super Z").
    std::string spoken(const KeyCombo& combo) const;
    // The key in words: the name of a named key or punctuation mark, any other key as it stands.
    std::string spokenKey(const std::string& key) const;

private:
    struct Modifier {
        KeyCombo::Modifiers modifier;
        std::string label;
        std::string spoken;
    };
    struct Key {
        std::string stored; // as a shortcut stores it
        std::string label;
        std::string spoken;
    };
    const Key* find(const std::string& key) const;

    std::array<Modifier, 5> modifiers_;
    std::vector<Key> keys_;
};

} // namespace pellam
