#include "EvdevDecoder.h"

#include "MacKeyCodeTable.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>

#include <limits>

namespace pellam::platform {

namespace {

// The kernel's key codes are the X server's less 8 (the evdev driver's offset).
constexpr std::uint32_t xOffset = 8;

InputEvent eventOf(InputEvent::Kind kind, std::uint64_t flags, Date now) {
    InputEvent event;
    event.kind = kind;
    event.flags = flags;
    event.when = now;
    return event;
}

} // namespace

void EvdevDecoder::StateFree::operator()(xkb_state* state) const {
    xkb_state_unref(state);
}

EvdevDecoder::EvdevDecoder(xkb_keymap* keymap) : keymap_(keymap) {
    if (!keymap_) {
        return;
    }
    state_.reset(xkb_state_new(keymap_));
    // A key is a modifier key when pressing it alone sets a modifier: the keymap decides, so remapped keys
    // count as what they were made.
    for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap_); code <= xkb_keymap_max_keycode(keymap_);
         ++code) {
        std::unique_ptr<xkb_state, StateFree> probe(xkb_state_new(keymap_));
        if (!probe) {
            break;
        }
        xkb_state_update_key(probe.get(), code, XKB_KEY_DOWN);
        if (xkb_state_serialize_mods(probe.get(), XKB_STATE_MODS_DEPRESSED) != 0) {
            modifierKeys_.insert(code);
        }
    }
}

EvdevDecoder::~EvdevDecoder() = default;

std::vector<InputEvent> EvdevDecoder::decode(int device, const input_event& event, Date now) {
    if (taps_.handle(device, event)) {
        return {eventOf(InputEvent::Kind::otherPointer, flags_, now)};
    }
    if (event.type == EV_REL) {
        const bool wheel = event.code == REL_WHEEL || event.code == REL_HWHEEL ||
                           event.code == REL_WHEEL_HI_RES || event.code == REL_HWHEEL_HI_RES;
        return wheel && event.value != 0 ? std::vector{eventOf(InputEvent::Kind::otherPointer, flags_, now)}
                                         : std::vector<InputEvent>{};
    }
    if (event.type != EV_KEY) {
        return {};
    }
    // The other buttons, and fingers beyond the first on a touchpad, only by their presses.
    const bool otherButton = event.code >= BTN_RIGHT && event.code <= BTN_TASK;
    const bool fingers = event.code == BTN_TOOL_DOUBLETAP || event.code == BTN_TOOL_TRIPLETAP ||
                         event.code == BTN_TOOL_QUADTAP || event.code == BTN_TOOL_QUINTTAP;
    if (otherButton || fingers) {
        return event.value == 1 ? std::vector{eventOf(InputEvent::Kind::otherPointer, flags_, now)}
                                : std::vector<InputEvent>{};
    }
    if (event.code == BTN_LEFT) {
        if (event.value == 2) {
            return {};
        }
        auto click =
            eventOf(event.value ? InputEvent::Kind::mouseDown : InputEvent::Kind::mouseUp, flags_, now);
        click.x = std::numeric_limits<double>::quiet_NaN();
        click.y = std::numeric_limits<double>::quiet_NaN();
        return {click};
    }
    // Other buttons and auto-repeats are not reported.
    if ((event.code >= BTN_MISC && event.code < KEY_OK) || event.code >= BTN_TRIGGER_HAPPY) {
        return {};
    }
    if (event.value != 0 && event.value != 1) {
        return {};
    }
    return key(device, event.code, event.value == 1, now);
}

std::vector<InputEvent> EvdevDecoder::removeDevice(int device, Date now) {
    taps_.removeDevice(device);
    std::vector<InputEvent> events;
    const auto found = held_.find(device);
    if (found == held_.end()) {
        return events;
    }
    const std::set<std::uint32_t> codes = found->second;
    for (const auto code : codes) {
        for (auto& event : key(device, code, false, now)) {
            events.push_back(event);
        }
    }
    held_.erase(device);
    return events;
}

std::vector<InputEvent> EvdevDecoder::key(int device, std::uint32_t code, bool down, Date now) {
    auto& held = held_[device];
    // A press of a key already down on this device, or a release of one that is not, changes nothing.
    if (down == held.contains(code)) {
        return {};
    }
    if (down) {
        held.insert(code);
    } else {
        held.erase(code);
    }
    // The shared state sees a key go down with the first device and up with the last.
    const bool sharedChange = std::none_of(held_.begin(), held_.end(), [device, code](const auto& entry) {
        return entry.first != device && entry.second.contains(code);
    });
    const std::uint32_t xKeyCode = code + xOffset;
    if (sharedChange && state_) {
        xkb_state_update_key(state_.get(), xKeyCode, down ? XKB_KEY_DOWN : XKB_KEY_UP);
    }
    std::vector<InputEvent> events;
    if (const auto flags = currentFlags(); flags != flags_) {
        flags_ = flags;
        events.push_back(eventOf(InputEvent::Kind::flagsChanged, flags_, now));
    }
    // A modifier key's press arrives as a change of the flags alone, as from the X server.
    if (down && !isModifierKey(xKeyCode)) {
        auto press = eventOf(InputEvent::Kind::keyDown, flags_, now);
        press.keyCode = MacKeyCodeTable::keyCode(xKeyCode);
        events.push_back(press);
    }
    return events;
}

std::uint64_t EvdevDecoder::currentFlags() const {
    if (!state_) {
        return 0;
    }
    const auto active = [this](const char* name) {
        return xkb_state_mod_name_is_active(state_.get(), name, XKB_STATE_MODS_EFFECTIVE) > 0;
    };
    std::uint64_t flags = 0;
    if (active(XKB_MOD_NAME_SHIFT)) {
        flags |= ModifierFlag::shift;
    }
    if (active(XKB_MOD_NAME_CTRL)) {
        flags |= ModifierFlag::control;
    }
    if (active(XKB_MOD_NAME_ALT)) {
        flags |= ModifierFlag::option;
    }
    if (active(XKB_MOD_NAME_LOGO)) {
        flags |= ModifierFlag::command;
    }
    return flags;
}

bool EvdevDecoder::isModifierKey(std::uint32_t xKeyCode) const {
    return modifierKeys_.contains(xKeyCode);
}

} // namespace pellam::platform
