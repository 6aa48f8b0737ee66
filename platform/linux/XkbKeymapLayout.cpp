#include "XkbKeymapLayout.h"

#include "MacKeyCodeTable.h"

#include <xkbcommon/xkbcommon.h>

namespace pellam::platform {

std::optional<std::string> XkbKeymapLayout::text(std::int64_t keyCode) {
    const auto xKeyCode = MacKeyCodeTable::xKeyCode(keyCode);
    if (!xKeyCode || keymap_.get() == nullptr) {
        return std::nullopt;
    }
    const xkb_keysym_t* symbols = nullptr;
    if (xkb_keymap_key_get_syms_by_level(keymap_.get(), *xKeyCode, 0, 0, &symbols) < 1) {
        return std::nullopt;
    }
    // Dead keys and keys such as Shift have no text of their own.
    char utf8[16] = {};
    const int size = xkb_keysym_to_utf8(symbols[0], utf8, sizeof utf8);
    if (size <= 1) {
        return std::nullopt;
    }
    return std::string(utf8, static_cast<std::size_t>(size - 1));
}

} // namespace pellam::platform
