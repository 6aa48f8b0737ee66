#include "XkbKeymap.h"

#include <xkbcommon/xkbcommon.h>

namespace pellam::platform {

void XkbKeymap::Free::operator()(xkb_context* context) const {
    xkb_context_unref(context);
}

void XkbKeymap::Free::operator()(xkb_keymap* keymap) const {
    xkb_keymap_unref(keymap);
}

std::optional<XkbKeymap> XkbKeymap::compile(const Names& names) {
    XkbKeymap result;
    // The environment's XKB_DEFAULT_* stay out: the names given are the whole choice.
    result.context_.reset(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    if (!result.context_) {
        return std::nullopt;
    }
    const xkb_rule_names rules{"evdev", "pc105", names.layout.c_str(), names.variant.c_str(),
                               names.options.c_str()};
    result.keymap_.reset(
        xkb_keymap_new_from_names(result.context_.get(), &rules, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!result.keymap_) {
        return std::nullopt;
    }
    return result;
}

std::optional<std::string> XkbKeymap::shortcutText(xkb_keymap* keymap, std::uint32_t keyCode,
                                                   std::uint32_t activeLayout) {
    if (keymap == nullptr) {
        return std::nullopt;
    }
    // Latin-1 keysyms are their characters; every other script's lie above.
    const auto latin = [keymap, keyCode](xkb_layout_index_t layout) {
        const xkb_keysym_t* symbols = nullptr;
        return xkb_keymap_key_get_syms_by_level(keymap, keyCode, layout, 0, &symbols) == 1 &&
               symbols[0] >= 0x20 && symbols[0] <= 0xff;
    };
    if (!latin(activeLayout)) {
        const auto layouts = xkb_keymap_num_layouts_for_key(keymap, keyCode);
        for (xkb_layout_index_t layout = 0; layout < layouts; ++layout) {
            if (layout != activeLayout && latin(layout)) {
                return text(keymap, keyCode, layout);
            }
        }
    }
    return text(keymap, keyCode, activeLayout);
}

std::optional<std::string> XkbKeymap::text(xkb_keymap* keymap, std::uint32_t keyCode, std::uint32_t layout) {
    const xkb_keysym_t* symbols = nullptr;
    if (keymap == nullptr || xkb_keymap_key_get_syms_by_level(keymap, keyCode, layout, 0, &symbols) < 1) {
        return std::nullopt;
    }
    char utf8[16] = {};
    const int size = xkb_keysym_to_utf8(symbols[0], utf8, sizeof utf8);
    if (size <= 1) {
        return std::nullopt;
    }
    return std::string(utf8, static_cast<std::size_t>(size - 1));
}

} // namespace pellam::platform
