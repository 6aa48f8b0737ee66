#pragma once

#include <array>
#include <string>
#include <vector>

#include "KeyCombo.h"

namespace pellam {

// The words on modifier key caps in the current language (Ctrl, Alt, Shift, Super, Fn), looked up once
// and then used for many combinations.
class ModifierCaps {
public:
    static ModifierCaps current();

    // One label per cap: the modifiers in display order, then the key as it stands.
    std::vector<std::string> labels(const KeyCombo& combo) const;

private:
    struct Entry {
        std::string glyph;
        std::string label;
    };
    std::array<Entry, 5> entries_;
};

} // namespace pellam
