#pragma once

#include "platform/KeyboardLayout.h"

#include <memory>
#include <string>

struct xcb_connection_t;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace pellam::platform {

// The X server's current keyboard layout through xkbcommon. The keymap is read once and read again when
// the server announces a new one; the group in use follows the server's state notifications, which are
// taken in at each call, so no event loop is needed.
class XkbKeyboardLayout : public KeyboardLayout {
public:
    // displayName empty: the DISPLAY of the environment.
    explicit XkbKeyboardLayout(std::string displayName = {});
    ~XkbKeyboardLayout() override;
    XkbKeyboardLayout(const XkbKeyboardLayout&) = delete;
    XkbKeyboardLayout& operator=(const XkbKeyboardLayout&) = delete;

    // The text of the key's first shift level in the current group, or in the first group that gives it a
    // Latin one when the current group does not; absent for dead keys, keys without text, key codes a PC
    // keyboard lacks, and when the X server cannot be reached.
    std::optional<std::string> text(std::int64_t keyCode) override;

private:
    struct Free {
        void operator()(xcb_connection_t* connection) const;
        void operator()(xkb_context* context) const;
        void operator()(xkb_keymap* keymap) const;
        void operator()(xkb_state* state) const;
    };

    bool connect();
    bool loadKeymap();
    void takeNotifications();

    std::string displayName_;
    std::unique_ptr<xkb_context, Free> context_;
    std::unique_ptr<xcb_connection_t, Free> connection_;
    std::unique_ptr<xkb_keymap, Free> keymap_;
    std::unique_ptr<xkb_state, Free> state_;
    std::int32_t device_ = -1;
    std::uint8_t xkbEventBase_ = 0;
};

} // namespace pellam::platform
