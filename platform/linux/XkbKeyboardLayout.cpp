#include "XkbKeyboardLayout.h"

#include "MacKeyCodeTable.h"
#include "XkbKeymap.h"

#include <xcb/xcb.h>
// xcb's XKB header names a field "explicit", which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>

namespace pellam::platform {

void XkbKeyboardLayout::Free::operator()(xcb_connection_t* connection) const {
    xcb_disconnect(connection);
}
void XkbKeyboardLayout::Free::operator()(xkb_context* context) const {
    xkb_context_unref(context);
}
void XkbKeyboardLayout::Free::operator()(xkb_keymap* keymap) const {
    xkb_keymap_unref(keymap);
}
void XkbKeyboardLayout::Free::operator()(xkb_state* state) const {
    xkb_state_unref(state);
}

XkbKeyboardLayout::XkbKeyboardLayout(std::string displayName) : displayName_(std::move(displayName)) {}

XkbKeyboardLayout::~XkbKeyboardLayout() = default;

std::optional<std::string> XkbKeyboardLayout::text(std::int64_t keyCode) {
    const auto xKeyCode = MacKeyCodeTable::xKeyCode(keyCode);
    if (!xKeyCode) {
        return std::nullopt;
    }
    if (!connection_ || xcb_connection_has_error(connection_.get())) {
        if (!connect()) {
            return std::nullopt;
        }
    } else {
        takeNotifications();
    }
    if (!state_) {
        return std::nullopt;
    }
    const auto layout = xkb_state_key_get_layout(state_.get(), *xKeyCode);
    if (layout == XKB_LAYOUT_INVALID) {
        return std::nullopt;
    }
    return XkbKeymap::shortcutText(keymap_.get(), *xKeyCode, layout);
}

bool XkbKeyboardLayout::connect() {
    keymap_.reset();
    state_.reset();
    connection_.reset(xcb_connect(displayName_.empty() ? nullptr : displayName_.c_str(), nullptr));
    if (xcb_connection_has_error(connection_.get())) {
        connection_.reset();
        return false;
    }
    auto* connection = connection_.get();
    if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &xkbEventBase_,
                                     nullptr)) {
        connection_.reset();
        return false;
    }
    device_ = xkb_x11_get_core_keyboard_device_id(connection);
    if (device_ == -1) {
        connection_.reset();
        return false;
    }

    // Hear of new keymaps (setxkbmap) and of group switches.
    constexpr std::uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                                     XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    constexpr std::uint16_t mapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                                       XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS |
                                       XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS |
                                       XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    constexpr std::uint16_t keyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
    constexpr std::uint16_t stateDetails =
        XCB_XKB_STATE_PART_GROUP_BASE | XCB_XKB_STATE_PART_GROUP_LATCH | XCB_XKB_STATE_PART_GROUP_LOCK;
    xcb_xkb_select_events_details_t details{};
    details.affectNewKeyboard = keyboardDetails;
    details.newKeyboardDetails = keyboardDetails;
    details.affectState = stateDetails;
    details.stateDetails = stateDetails;
    xcb_xkb_select_events_aux(connection, static_cast<xcb_xkb_device_spec_t>(device_), events, 0, 0, mapParts,
                              mapParts, &details);
    xcb_flush(connection);

    if (!context_) {
        context_.reset(xkb_context_new(static_cast<xkb_context_flags>(XKB_CONTEXT_NO_DEFAULT_INCLUDES |
                                                                      XKB_CONTEXT_NO_ENVIRONMENT_NAMES)));
    }
    return context_ && loadKeymap();
}

bool XkbKeyboardLayout::loadKeymap() {
    auto* connection = connection_.get();
    keymap_.reset(
        xkb_x11_keymap_new_from_device(context_.get(), connection, device_, XKB_KEYMAP_COMPILE_NO_FLAGS));
    state_.reset(keymap_ ? xkb_x11_state_new_from_device(keymap_.get(), connection, device_) : nullptr);
    return state_ != nullptr;
}

void XkbKeyboardLayout::takeNotifications() {
    bool newKeymap = false;
    while (auto* event = xcb_poll_for_event(connection_.get())) {
        if (event->response_type == xkbEventBase_) {
            // Every XKB event starts with its own type after the response type.
            const auto* any = reinterpret_cast<const xcb_xkb_new_keyboard_notify_event_t*>(event);
            if (any->xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY || any->xkbType == XCB_XKB_MAP_NOTIFY) {
                newKeymap = true;
            } else if (any->xkbType == XCB_XKB_STATE_NOTIFY && state_) {
                const auto* state = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event);
                xkb_state_update_mask(state_.get(), state->baseMods, state->latchedMods, state->lockedMods,
                                      static_cast<xkb_layout_index_t>(state->baseGroup),
                                      static_cast<xkb_layout_index_t>(state->latchedGroup),
                                      static_cast<xkb_layout_index_t>(state->lockedGroup));
            }
        }
        std::free(event);
    }
    if (newKeymap || !state_) {
        loadKeymap();
    }
}

} // namespace pellam::platform
