#include "ModifierCaps.h"

#include <string_view>
#include <tuple>

#include "Bundle.h"
#include "L10n.h"

namespace pellam {

namespace {

// Keys with a name. A key whose cap shows a word has its stored label as the cap's lookup key; the
// others (arrows, punctuation) keep their glyph on the cap. The spoken name's lookup key is the English
// name; Insert's is not "Insert", which is already the cap's key.
struct KeyName {
    std::string_view stored;
    const char* spoken;
    bool word;
};
constexpr std::array<KeyName, 29> keyNames{{
    {"\u21A9", "Return", true},
    {"\u2324", "Enter", true},
    {"\u21E5", "Tab", true},
    {"\u232B", "Delete", true},
    {"\u2326", "Forward Delete", true},
    {"\u238B", "Escape", true},
    {"\u2196", "Home", true},
    {"\u2198", "End", true},
    {"\u21DE", "Page Up", true},
    {"\u21DF", "Page Down", true},
    {"Insert", "Insert Key", true},
    {"Space", "Space", true},
    {"Help", "Help", true},
    {"\u2190", "Left Arrow", false},
    {"\u2192", "Right Arrow", false},
    {"\u2191", "Up Arrow", false},
    {"\u2193", "Down Arrow", false},
    {"+", "Plus", false},
    {"-", "Minus", false},
    {"/", "Slash", false},
    {"\\", "Backslash", false},
    {"[", "Left Bracket", false},
    {"]", "Right Bracket", false},
    {",", "Comma", false},
    {";", "Semicolon", false},
    {".", "Period", false},
    {"'", "Apostrophe", false},
    {"`", "Backtick", false},
    {"=", "Equals", false},
}};

} // namespace

ModifierCaps ModifierCaps::current() {
    // One bundle for all lookups: choosing it reads the language setting. The keys hold no
    // placeholders, so the entries are used as they stand.
    const Bundle bundle = L10n::bundle();
    const auto lookup = [&bundle](std::string_view key) {
        return bundle.localizedString(key).value_or(std::string(key));
    };
    // In display order. The glyph is the cap's lookup key, the English word the spoken name's.
    using Modifiers = KeyCombo::Modifiers;
    const std::array<std::tuple<Modifiers, const char*, const char*>, 5> modifierNames{{
        {Modifiers::function, "fn", "Function"},
        {Modifiers::control, "\u2303", "Control"},
        {Modifiers::option, "\u2325", "Option"},
        {Modifiers::shift, "\u21E7", "Shift"},
        {Modifiers::command, "\u2318", "Command"},
    }};
    ModifierCaps caps;
    for (std::size_t i = 0; i < modifierNames.size(); ++i) {
        const auto& [modifier, glyph, spoken] = modifierNames[i];
        caps.modifiers_[i] = {modifier, lookup(glyph), lookup(spoken)};
    }
    caps.keys_.reserve(keyNames.size());
    for (const KeyName& name : keyNames) {
        std::string stored(name.stored);
        std::string label = name.word ? lookup(stored) : stored;
        caps.keys_.push_back({std::move(stored), std::move(label), lookup(name.spoken)});
    }
    return caps;
}

const ModifierCaps::Key* ModifierCaps::find(const std::string& key) const {
    for (const Key& entry : keys_) {
        if (entry.stored == key)
            return &entry;
    }
    return nullptr;
}

std::vector<std::string> ModifierCaps::labels(const KeyCombo& combo) const {
    std::vector<std::string> out;
    for (const Modifier& modifier : modifiers_) {
        if (combo.modifiers.contains(modifier.modifier))
            out.push_back(modifier.label);
    }
    out.push_back(keyLabel(combo.key));
    return out;
}

std::string ModifierCaps::keyLabel(const std::string& key) const {
    const Key* entry = find(key);
    return entry ? entry->label : key;
}

std::string ModifierCaps::spoken(const KeyCombo& combo) const {
    std::string out;
    for (const Modifier& modifier : modifiers_) {
        if (combo.modifiers.contains(modifier.modifier))
            out += modifier.spoken + " ";
    }
    return out + spokenKey(combo.key);
}

std::string ModifierCaps::spokenKey(const std::string& key) const {
    const Key* entry = find(key);
    return entry ? entry->spoken : key;
}

} // namespace pellam
