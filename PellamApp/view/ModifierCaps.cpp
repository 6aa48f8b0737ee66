#include "ModifierCaps.h"

#include "L10n.h"

namespace pellam {

ModifierCaps ModifierCaps::current() {
    // The combination's glyphs are the lookup keys; the tables give the names on Linux keyboards.
    ModifierCaps caps;
    const std::array<const char*, 5> glyphs{"fn", "\u2303", "\u2325", "\u21E7", "\u2318"};
    for (std::size_t i = 0; i < glyphs.size(); ++i)
        caps.entries_[i] = {glyphs[i], L10n::string(LocalizedText(glyphs[i]))};
    return caps;
}

std::vector<std::string> ModifierCaps::labels(const KeyCombo& combo) const {
    std::vector<std::string> out;
    for (const std::string& glyph : combo.modifiers.glyphs()) {
        for (const Entry& entry : entries_) {
            if (entry.glyph == glyph) {
                out.push_back(entry.label);
                break;
            }
        }
    }
    out.push_back(combo.key);
    return out;
}

} // namespace pellam
