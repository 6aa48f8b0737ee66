// What the input helper lets through: enough to hold, cancel, match a shortcut and see a click, and
// nothing of what is typed.
#include "platform/linux/input/InputFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace pellam::platform {
namespace {

struct Event {
    int device;
    std::uint16_t type;
    std::uint16_t code;
    std::int32_t value;
    double at = 0; // seconds on the device's clock
};

constexpr std::int32_t press = 1, release = 0, repeat = 2;
constexpr int keyboard = 1, otherKeyboard = 2, mouse = 3, touchpad = 4;

input_event eventOf(const Event& record) {
    input_event event{};
    event.type = record.type;
    event.code = record.code;
    event.value = record.value;
    const auto micro = static_cast<std::int64_t>(std::llround(record.at * 1e6));
    event.input_event_sec = micro / 1'000'000;
    event.input_event_usec = micro % 1'000'000;
    return event;
}

// A record as short text: "1 key 31 down", "3 rel 8 1", "1 removed"; "key ?" is a key without identity.
std::string describe(const InputRecord& record) {
    const std::string device = std::to_string(record.device) + " ";
    if (record.type == InputRecord::removed) {
        return device + "removed";
    }
    if (record.type == EV_REL) {
        return device + "rel " + std::to_string(record.code) + " " + std::to_string(record.value);
    }
    if (record.type != EV_KEY) {
        return device + "type " + std::to_string(record.type);
    }
    const std::string code = record.code == InputFilter::anyKey ? "?" : std::to_string(record.code);
    return device + "key " + code + (record.value == 1 ? " down" : record.value == 0 ? " up" : " ?");
}

std::string key(int device, std::uint16_t code, bool down) {
    return std::to_string(device) + " key " + (code == InputFilter::anyKey ? "?" : std::to_string(code)) +
           (down ? " down" : " up");
}

struct Case {
    const char* name;
    std::vector<Event> events;
    int removedDevice; // removed after the events; 0: none
    std::vector<std::string> expected;
};

TEST(InputFilter, PassesWhatAHoldAShortcutAndAClickNeedAndNothingTyped) {
    const std::string anyDown = key(keyboard, InputFilter::anyKey, true);
    const std::string anyUp = key(keyboard, InputFilter::anyKey, false);
    const std::vector<Case> cases = {
        {"a shortcut: the modifier and the key, down and up; the repeat and the scan code never",
         {{keyboard, EV_MSC, MSC_SCAN, 0x1d},
          {keyboard, EV_KEY, KEY_LEFTCTRL, press},
          {keyboard, EV_KEY, KEY_S, press},
          {keyboard, EV_KEY, KEY_S, repeat},
          {keyboard, EV_KEY, KEY_LEFTCTRL, release},
          {keyboard, EV_KEY, KEY_S, release}},
         0,
         {key(keyboard, KEY_LEFTCTRL, true), key(keyboard, KEY_S, true), key(keyboard, KEY_LEFTCTRL, false),
          key(keyboard, KEY_S, false)}},
        {"Shift-only and AltGr chords are typing: the modifiers go, the keys are just keys",
         {{keyboard, EV_KEY, KEY_LEFTSHIFT, press},
          {keyboard, EV_KEY, KEY_1, press},
          {keyboard, EV_KEY, KEY_1, release},
          {keyboard, EV_KEY, KEY_LEFTSHIFT, release},
          {keyboard, EV_KEY, KEY_RIGHTALT, press},
          {keyboard, EV_KEY, KEY_Q, press},
          {keyboard, EV_KEY, KEY_Q, release},
          {keyboard, EV_KEY, KEY_RIGHTALT, release}},
         0,
         {key(keyboard, KEY_LEFTSHIFT, true), anyDown, anyUp, key(keyboard, KEY_LEFTSHIFT, false),
          key(keyboard, KEY_RIGHTALT, true), anyDown, anyUp, key(keyboard, KEY_RIGHTALT, false)}},
        {"Caps Lock held is no shortcut modifier, whatever a layout makes of it",
         {{keyboard, EV_KEY, KEY_CAPSLOCK, press},
          {keyboard, EV_KEY, KEY_S, press},
          {keyboard, EV_KEY, KEY_S, release},
          {keyboard, EV_KEY, KEY_CAPSLOCK, release}},
         0,
         {key(keyboard, KEY_CAPSLOCK, true), anyDown, anyUp, key(keyboard, KEY_CAPSLOCK, false)}},
        {"a key down before the modifier stays unknown, its release too",
         {{keyboard, EV_KEY, KEY_A, press},
          {keyboard, EV_KEY, KEY_LEFTALT, press},
          {keyboard, EV_KEY, KEY_A, release},
          {keyboard, EV_KEY, KEY_LEFTALT, release}},
         0,
         {anyDown, anyUp, key(keyboard, KEY_LEFTALT, true), key(keyboard, KEY_LEFTALT, false)}},
        {"keys that type no text are named without a modifier",
         {{keyboard, EV_KEY, KEY_F5, press},
          {keyboard, EV_KEY, KEY_F5, release},
          {keyboard, EV_KEY, KEY_DELETE, press},
          {keyboard, EV_KEY, KEY_ENTER, press}},
         0,
         {key(keyboard, KEY_F5, true), key(keyboard, KEY_F5, false), key(keyboard, KEY_DELETE, true), anyDown,
          anyUp}},
        {"the modifier on one keyboard, the key on another; the first unplugged with Super down",
         {{keyboard, EV_KEY, KEY_LEFTMETA, press}, {otherKeyboard, EV_KEY, KEY_A, press}},
         keyboard,
         {key(keyboard, KEY_LEFTMETA, true), key(otherKeyboard, KEY_A, true), "1 removed"}},
        {"the left button down and up; the others, wheels and fingers by their presses; no motion",
         {{mouse, EV_REL, REL_X, 5},
          {mouse, EV_KEY, BTN_LEFT, press},
          {mouse, EV_KEY, BTN_LEFT, release},
          {mouse, EV_KEY, BTN_RIGHT, press},
          {mouse, EV_KEY, BTN_RIGHT, release},
          {mouse, EV_REL, REL_WHEEL, -1},
          {mouse, EV_REL, REL_WHEEL, 0},
          {touchpad, EV_KEY, BTN_TOOL_DOUBLETAP, press},
          {touchpad, EV_KEY, BTN_TOOL_DOUBLETAP, release},
          {mouse, EV_KEY, BTN_JOYSTICK, press}},
         0,
         {key(mouse, BTN_LEFT, true), key(mouse, BTN_LEFT, false), key(mouse, BTN_RIGHT, true), "3 rel 8 -1",
          key(touchpad, BTN_TOOL_DOUBLETAP, true)}},
        {"a tap as a touch without a place; a touch that moves the pointer, nothing",
         {{touchpad, EV_KEY, BTN_TOUCH, press, 1.0},
          {touchpad, EV_ABS, ABS_X, 1000, 1.0},
          {touchpad, EV_SYN, SYN_REPORT, 0, 1.0},
          {touchpad, EV_KEY, BTN_TOUCH, release, 1.1},
          {touchpad, EV_KEY, BTN_TOUCH, press, 2.0},
          {touchpad, EV_ABS, ABS_X, 1000, 2.0},
          {touchpad, EV_SYN, SYN_REPORT, 0, 2.0},
          {touchpad, EV_ABS, ABS_X, 1400, 2.05},
          {touchpad, EV_SYN, SYN_REPORT, 0, 2.05},
          {touchpad, EV_KEY, BTN_TOUCH, release, 2.1}},
         0,
         {key(touchpad, BTN_TOUCH, true), key(touchpad, BTN_TOUCH, false)}},
    };
    for (const auto& test : cases) {
        InputFilter filter;
        std::vector<InputRecord> out;
        for (const auto& event : test.events) {
            for (const auto& record : filter.filter(event.device, eventOf(event))) {
                out.push_back(record);
            }
        }
        if (test.removedDevice != 0) {
            for (const auto& record : filter.removeDevice(test.removedDevice)) {
                out.push_back(record);
            }
        }
        std::vector<std::string> seen;
        for (const auto& record : out) {
            seen.push_back(describe(record));
        }
        EXPECT_EQ(seen, test.expected) << test.name;
    }
}

TEST(InputFilter, ATapKeepsItsTimesAndAnUnpluggedModifierNoLongerNamesKeys) {
    InputFilter filter;
    filter.filter(touchpad, eventOf({touchpad, EV_KEY, BTN_TOUCH, press, 1.0}));
    const auto tap = filter.filter(touchpad, eventOf({touchpad, EV_KEY, BTN_TOUCH, release, 1.12}));
    ASSERT_EQ(tap.size(), 2u);
    EXPECT_EQ(tap[0].time, 1'000'000);
    EXPECT_EQ(tap[1].time, 1'120'000);

    filter.filter(keyboard, eventOf({keyboard, EV_KEY, KEY_RIGHTCTRL, press}));
    filter.removeDevice(keyboard);
    const auto typed = filter.filter(otherKeyboard, eventOf({otherKeyboard, EV_KEY, KEY_P, press}));
    ASSERT_FALSE(typed.empty());
    EXPECT_EQ(typed[0].code, InputFilter::anyKey);
}

} // namespace
} // namespace pellam::platform
