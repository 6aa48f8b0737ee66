#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct xkb_context;
struct xkb_keymap;

namespace pellam::platform {

// A keymap compiled by xkbcommon from the names a desktop stores its keyboard settings by (layout,
// variant, options such as "ctrl:nocaps"), for input read without a display server.
class XkbKeymap {
public:
    struct Names {
        std::string layout;  // "us", "de,us"
        std::string variant; // "", "nodeadkeys"
        std::string options; // "ctrl:nocaps,compose:ralt"
    };

    // Absent when xkbcommon cannot compile the names (an unknown layout).
    static std::optional<XkbKeymap> compile(const Names& names);

    xkb_keymap* get() const { return keymap_.get(); }

    // The text of the key's first shift level in the layout (group) given; absent for dead keys and keys
    // such as Shift that have no text of their own.
    static std::optional<std::string> text(xkb_keymap* keymap, std::uint32_t keyCode, std::uint32_t layout);
    // The text shortcuts know the key by while the layout given is active: its own text there when that is
    // Latin, otherwise the text of the first layout that gives it a Latin one, as GTK and Qt match
    // shortcuts (Ctrl with the A key is Ctrl+A under a Russian layout too). Its own when no layout does.
    static std::optional<std::string> shortcutText(xkb_keymap* keymap, std::uint32_t keyCode,
                                                   std::uint32_t activeLayout);

private:
    struct Free {
        void operator()(xkb_context* context) const;
        void operator()(xkb_keymap* keymap) const;
    };
    XkbKeymap() = default;

    std::unique_ptr<xkb_context, Free> context_;
    std::unique_ptr<xkb_keymap, Free> keymap_;
};

} // namespace pellam::platform
