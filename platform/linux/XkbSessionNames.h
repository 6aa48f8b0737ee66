#pragma once

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "XkbKeymap.h"

namespace pellam::platform {

// The keyboard layout a Wayland session gives its keyboards, from where each desktop keeps it: the
// compositor compiles the keymap from these names, so the same names give Pellam the same key texts and
// modifiers. Each reader takes the stored text and gives nothing when it names no layout.
class XkbSessionNames {
public:
    // GNOME: the GSettings values org.gnome.desktop.input-sources "sources" and "xkb-options" as
    // `gsettings get` prints them: [('xkb', 'us'), ('xkb', 'de+nodeadkeys')] and ['ctrl:nocaps'].
    static std::optional<XkbKeymap::Names> gnome(std::string_view sources, std::string_view options);
    // KDE Plasma: the [Layout] group of kxkbrc (LayoutList, VariantList, Options; Use=false means the
    // system's default).
    static std::optional<XkbKeymap::Names> kde(std::string_view kxkbrc);
    // Sway: xkb_layout, xkb_variant and xkb_options of an "input" block (or line) for every device
    // ("*") or for keyboards ("type:keyboard").
    static std::optional<XkbKeymap::Names> sway(std::string_view config);
    // The system's keyboard (/etc/default/keyboard: XKBLAYOUT, XKBVARIANT, XKBOPTIONS), which GNOME falls
    // back to when the user chose no input source.
    static std::optional<XkbKeymap::Names> system(std::string_view defaultKeyboard);
    // XKB_DEFAULT_LAYOUT, XKB_DEFAULT_VARIANT and XKB_DEFAULT_OPTIONS, which every compositor honours.
    static std::optional<XkbKeymap::Names>
    environment(const std::function<const char*(const char*)>& variable = [](const char* name) {
        return std::getenv(name);
    });
};

} // namespace pellam::platform
