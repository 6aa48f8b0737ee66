#include "XkbKeymapLayout.h"

#include "MacKeyCodeTable.h"

namespace pellam::platform {

std::optional<std::string> XkbKeymapLayout::text(std::int64_t keyCode) {
    const auto xKeyCode = MacKeyCodeTable::xKeyCode(keyCode);
    if (!xKeyCode) {
        return std::nullopt;
    }
    return XkbKeymap::shortcutText(keymap_.get(), *xKeyCode, 0);
}

} // namespace pellam::platform
