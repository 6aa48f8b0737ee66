#include "platform/linux/EvdevDecoder.h"
#include "platform/linux/XkbKeymap.h"
#include "platform/linux/input/RecordStream.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace pellam::platform {
namespace {

// One record of a device: which device, the kernel's type, code and value, and the device's time of it.
struct Record {
    int device;
    std::uint16_t type;
    std::uint16_t code;
    std::int32_t value;
    double at = 0; // seconds
};

input_event eventOf(const Record& record) {
    input_event event{};
    event.type = record.type;
    event.code = record.code;
    event.value = record.value;
    const auto micro = static_cast<std::int64_t>(std::llround(record.at * 1e6));
    event.input_event_sec = micro / 1'000'000;
    event.input_event_usec = micro % 1'000'000;
    return event;
}

// The program's events as short text: "flags ctrl", "key 1 ctrl", "down", "up", "other".
std::string describe(const InputEvent& event) {
    std::string flags;
    for (const auto& [bit, name] :
         {std::pair{ModifierFlag::shift, "shift"}, std::pair{ModifierFlag::control, "ctrl"},
          std::pair{ModifierFlag::option, "alt"}, std::pair{ModifierFlag::command, "super"}}) {
        if (event.flags & bit) {
            flags += std::string(flags.empty() ? "" : "+") + name;
        }
    }
    switch (event.kind) {
    case InputEvent::Kind::flagsChanged:
        return "flags " + (flags.empty() ? std::string("none") : flags);
    case InputEvent::Kind::keyDown:
        return "key " + std::to_string(event.keyCode) + (flags.empty() ? "" : " " + flags);
    case InputEvent::Kind::mouseDown:
        return std::isnan(event.x) && std::isnan(event.y) ? "down" : "down at a place";
    case InputEvent::Kind::mouseUp:
        return std::isnan(event.x) && std::isnan(event.y) ? "up" : "up at a place";
    case InputEvent::Kind::otherPointer:
        return "other";
    case InputEvent::Kind::disabled:
        return "disabled";
    }
    return "?";
}

constexpr std::int32_t press = 1, release = 0, repeat = 2;
constexpr int keyboard = 1, otherKeyboard = 2, mouse = 3, touchpad = 4;
// Mac key codes of the keys used here.
constexpr std::int64_t macS = 1, macC = 8;

struct Case {
    const char* name;
    const char* options; // XKB options of the session's keymap
    std::vector<Record> records;
    int removedDevice; // 0: none
    std::vector<std::string> expected;
};

TEST(EvdevDecoder, TurnsRecordedDeviceStreamsIntoTheEventsOfTheXSource) {
    const std::vector<Case> cases = {
        {"a held Ctrl, its repeats and its release",
         "",
         {{keyboard, EV_KEY, KEY_LEFTCTRL, press},
          {keyboard, EV_SYN, SYN_REPORT, 0},
          {keyboard, EV_KEY, KEY_LEFTCTRL, repeat},
          {keyboard, EV_KEY, KEY_LEFTCTRL, repeat},
          {keyboard, EV_KEY, KEY_LEFTCTRL, release}},
         0,
         {"flags ctrl", "flags none"}},
        {"a shortcut: keys carry the flags held, their repeats and releases say nothing",
         "",
         {{keyboard, EV_KEY, KEY_LEFTCTRL, press},
          {keyboard, EV_KEY, KEY_LEFTSHIFT, press},
          {keyboard, EV_MSC, MSC_SCAN, 0x1f},
          {keyboard, EV_KEY, KEY_S, press},
          {keyboard, EV_KEY, KEY_S, repeat},
          {keyboard, EV_KEY, KEY_S, release},
          {keyboard, EV_KEY, KEY_LEFTSHIFT, release},
          {keyboard, EV_KEY, KEY_C, press},
          {keyboard, EV_KEY, KEY_LEFTCTRL, release}},
         0,
         {"flags ctrl", "flags shift+ctrl", "key " + std::to_string(macS) + " shift+ctrl", "flags ctrl",
          "key " + std::to_string(macC) + " ctrl", "flags none"}},
        {"Alt and Super",
         "",
         {{keyboard, EV_KEY, KEY_LEFTALT, press},
          {keyboard, EV_KEY, KEY_LEFTMETA, press},
          {keyboard, EV_KEY, KEY_LEFTMETA, release},
          {keyboard, EV_KEY, KEY_LEFTALT, release}},
         0,
         {"flags alt", "flags alt+super", "flags alt", "flags none"}},
        {"Caps Lock made a Control key is Control",
         "ctrl:nocaps",
         {{keyboard, EV_KEY, KEY_CAPSLOCK, press}, {keyboard, EV_KEY, KEY_CAPSLOCK, release}},
         0,
         {"flags ctrl", "flags none"}},
        {"the left button as clicks; the other buttons by their presses; motion not at all",
         "",
         {{mouse, EV_REL, REL_X, 5},
          {mouse, EV_KEY, BTN_LEFT, press},
          {mouse, EV_KEY, BTN_RIGHT, press},
          {mouse, EV_KEY, BTN_RIGHT, release},
          {mouse, EV_KEY, BTN_LEFT, release},
          {mouse, EV_KEY, BTN_MIDDLE, press},
          {mouse, EV_KEY, BTN_SIDE, press},
          {mouse, EV_KEY, BTN_EXTRA, press},
          {mouse, EV_KEY, BTN_BACK, press},
          {mouse, EV_KEY, BTN_FORWARD, press},
          {mouse, EV_KEY, BTN_TASK, press},
          {mouse, EV_REL, REL_Y, -3}},
         0,
         {"down", "other", "up", "other", "other", "other", "other", "other", "other"}},
        {"wheels, coarse and fine, either way, turned a notch or a fraction of one",
         "",
         {{mouse, EV_REL, REL_WHEEL, -1},
          {mouse, EV_REL, REL_WHEEL_HI_RES, -120},
          {mouse, EV_SYN, SYN_REPORT, 0},
          {mouse, EV_REL, REL_HWHEEL_HI_RES, 30},
          {mouse, EV_SYN, SYN_REPORT, 0},
          {mouse, EV_REL, REL_HWHEEL, 1}},
         0,
         {"other", "other", "other", "other"}},
        {"two fingers on a touchpad (its scrolling, its right click) from the moment the second lands",
         "",
         {{touchpad, EV_KEY, BTN_TOUCH, press, 0},
          {touchpad, EV_KEY, BTN_TOOL_FINGER, press, 0},
          {touchpad, EV_ABS, ABS_X, 1000, 0},
          {touchpad, EV_ABS, ABS_Y, 1000, 0},
          {touchpad, EV_SYN, SYN_REPORT, 0, 0},
          {touchpad, EV_KEY, BTN_TOOL_FINGER, release, 0.3},
          {touchpad, EV_KEY, BTN_TOOL_DOUBLETAP, press, 0.3},
          {touchpad, EV_SYN, SYN_REPORT, 0, 0.3},
          {touchpad, EV_ABS, ABS_Y, 1400, 0.4},
          {touchpad, EV_SYN, SYN_REPORT, 0, 0.4},
          {touchpad, EV_KEY, BTN_TOOL_DOUBLETAP, release, 0.5},
          {touchpad, EV_KEY, BTN_TOOL_TRIPLETAP, press, 0.5},
          {touchpad, EV_KEY, BTN_TOUCH, release, 0.6},
          {touchpad, EV_KEY, BTN_TOOL_TRIPLETAP, release, 0.6}},
         0,
         {"other", "other"}},
        {"a tap: a short touch that barely moves",
         "",
         {{touchpad, EV_KEY, BTN_TOUCH, press, 10.0},
          {touchpad, EV_ABS, ABS_X, 1000, 10.0},
          {touchpad, EV_ABS, ABS_Y, 1000, 10.0},
          {touchpad, EV_SYN, SYN_REPORT, 0, 10.0},
          {touchpad, EV_ABS, ABS_X, 1004, 10.05},
          {touchpad, EV_SYN, SYN_REPORT, 0, 10.05},
          {touchpad, EV_KEY, BTN_TOUCH, release, 10.1},
          {touchpad, EV_SYN, SYN_REPORT, 0, 10.1}},
         0,
         {"other"}},
        {"moving the pointer: a finger that rests and moves, one that flicks, one that rests and lifts",
         "",
         {{touchpad, EV_KEY, BTN_TOUCH, press, 0},
          {touchpad, EV_ABS, ABS_X, 1000, 0},
          {touchpad, EV_SYN, SYN_REPORT, 0, 0},
          {touchpad, EV_ABS, ABS_X, 1500, 0.5},
          {touchpad, EV_SYN, SYN_REPORT, 0, 0.5},
          {touchpad, EV_KEY, BTN_TOUCH, release, 0.9},
          {touchpad, EV_SYN, SYN_REPORT, 0, 0.9},
          {touchpad, EV_KEY, BTN_TOUCH, press, 2.0},
          {touchpad, EV_ABS, ABS_X, 1000, 2.0},
          {touchpad, EV_SYN, SYN_REPORT, 0, 2.0},
          {touchpad, EV_ABS, ABS_X, 1300, 2.05},
          {touchpad, EV_SYN, SYN_REPORT, 0, 2.05},
          {touchpad, EV_ABS, ABS_X, 1000, 2.1},
          {touchpad, EV_SYN, SYN_REPORT, 0, 2.1},
          {touchpad, EV_KEY, BTN_TOUCH, release, 2.12},
          {touchpad, EV_SYN, SYN_REPORT, 0, 2.12},
          {touchpad, EV_KEY, BTN_TOUCH, press, 3.0},
          {touchpad, EV_SYN, SYN_REPORT, 0, 3.0},
          {touchpad, EV_KEY, BTN_TOUCH, release, 3.4}},
         0,
         {}},
        {"a tap far from where the last touch ended starts where it lands",
         "",
         {{touchpad, EV_KEY, BTN_TOUCH, press, 0},
          {touchpad, EV_ABS, ABS_X, 100, 0},
          {touchpad, EV_ABS, ABS_Y, 100, 0},
          {touchpad, EV_SYN, SYN_REPORT, 0, 0},
          {touchpad, EV_ABS, ABS_X, 900, 0.5},
          {touchpad, EV_SYN, SYN_REPORT, 0, 0.5},
          {touchpad, EV_KEY, BTN_TOUCH, release, 0.6},
          {touchpad, EV_ABS, ABS_Y, 2000, 1.0},
          {touchpad, EV_KEY, BTN_TOUCH, press, 1.0},
          {touchpad, EV_ABS, ABS_X, 2000, 1.0},
          {touchpad, EV_SYN, SYN_REPORT, 0, 1.0},
          {touchpad, EV_KEY, BTN_TOUCH, release, 1.05}},
         0,
         {"other"}},
        {"Ctrl held on two keyboards is let go with the last",
         "",
         {{keyboard, EV_KEY, KEY_LEFTCTRL, press},
          {otherKeyboard, EV_KEY, KEY_LEFTCTRL, press},
          {keyboard, EV_KEY, KEY_LEFTCTRL, release},
          {otherKeyboard, EV_KEY, KEY_LEFTCTRL, release}},
         0,
         {"flags ctrl", "flags none"}},
        {"a keyboard unplugged with Ctrl down lets it go",
         "",
         {{keyboard, EV_KEY, KEY_LEFTCTRL, press}, {keyboard, EV_KEY, KEY_S, press}},
         keyboard,
         {"flags ctrl", "key " + std::to_string(macS) + " ctrl", "flags none"}},
        {"a release without its press (a device opened mid-press) is ignored",
         "",
         {{keyboard, EV_KEY, KEY_LEFTCTRL, release}, {keyboard, EV_KEY, KEY_S, release}},
         0,
         {}},
    };
    for (const auto& c : cases) {
        const auto keymap = XkbKeymap::compile({"us", "", c.options});
        ASSERT_TRUE(keymap) << c.name;
        EvdevDecoder decoder(keymap->get());
        std::vector<std::string> seen;
        for (const auto& record : c.records) {
            for (const auto& event : decoder.decode(record.device, eventOf(record), Date())) {
                seen.push_back(describe(event));
            }
        }
        if (c.removedDevice != 0) {
            for (const auto& event : decoder.removeDevice(c.removedDevice, Date())) {
                seen.push_back(describe(event));
            }
        }
        EXPECT_EQ(seen, c.expected) << c.name;
    }
}

TEST(EvdevDecoder, ATapMayTravelAsFarAsTheDevicesOwnResolutionAllows) {
    // 60 units: 1.5 mm on a pad of 40 units to the millimetre, a tap; 6 mm at the assumed resolution.
    const std::vector<Record> touch{
        {touchpad, EV_KEY, BTN_TOUCH, press, 0}, {touchpad, EV_ABS, ABS_X, 1000, 0},
        {touchpad, EV_SYN, SYN_REPORT, 0, 0},    {touchpad, EV_ABS, ABS_X, 1060, 0.05},
        {touchpad, EV_SYN, SYN_REPORT, 0, 0.05}, {touchpad, EV_KEY, BTN_TOUCH, release, 0.1}};
    for (const auto& [resolution, taps] : {std::pair{40, 1}, std::pair{0, 0}}) {
        EvdevDecoder decoder(nullptr);
        decoder.setTouchResolution(touchpad, resolution);
        int seen = 0;
        for (const auto& record : touch) {
            seen += static_cast<int>(decoder.decode(record.device, eventOf(record), Date()).size());
        }
        EXPECT_EQ(seen, taps) << resolution;
    }
}

TEST(EvdevDecoder, AnUnknownLayoutCompilesNoKeymap) {
    EXPECT_FALSE(XkbKeymap::compile({"no-such-layout", "", ""}));
}

TEST(RecordStream, ReadsWholeRecordsFromAPipeAcrossSplitWritesAndReportsTheEnd) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
    RecordStream<input_event> stream(ends[0]);
    const int writer = ends[1];

    std::vector<std::byte> bytes;
    for (const Record& record : std::vector<Record>{{keyboard, EV_KEY, KEY_LEFTCTRL, press},
                                                    {keyboard, EV_SYN, SYN_REPORT, 0},
                                                    {keyboard, EV_KEY, KEY_LEFTCTRL, release}}) {
        const auto event = eventOf(record);
        const auto* raw = reinterpret_cast<const std::byte*>(&event);
        bytes.insert(bytes.end(), raw, raw + sizeof event);
    }
    // Nothing yet, then a record and a half, then the rest.
    auto read = stream.readAvailable();
    EXPECT_TRUE(read.records.empty());
    EXPECT_FALSE(read.ended);
    const std::size_t split = sizeof(input_event) + sizeof(input_event) / 2;
    ASSERT_EQ(::write(writer, bytes.data(), split), static_cast<ssize_t>(split));
    read = stream.readAvailable();
    ASSERT_EQ(read.records.size(), 1u);
    EXPECT_EQ(read.records[0].code, KEY_LEFTCTRL);
    EXPECT_EQ(read.records[0].value, press);
    ASSERT_EQ(::write(writer, bytes.data() + split, bytes.size() - split),
              static_cast<ssize_t>(bytes.size() - split));
    read = stream.readAvailable();
    ASSERT_EQ(read.records.size(), 2u);
    EXPECT_EQ(read.records[0].type, EV_SYN);
    EXPECT_EQ(read.records[1].value, release);
    EXPECT_FALSE(read.ended);

    ::close(writer);
    read = stream.readAvailable();
    EXPECT_TRUE(read.ended);
    EXPECT_EQ(read.error, 0);
}

TEST(RecordStream, AFailedReadEndsTheDeviceWithItsError) {
    // A descriptor open for writing only cannot be read: the read fails as an unplugged device's does.
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
    ::close(ends[0]);
    RecordStream<input_event> stream(ends[1]);
    const auto read = stream.readAvailable();
    EXPECT_TRUE(read.ended);
    EXPECT_EQ(read.error, EBADF);
}

} // namespace
} // namespace pellam::platform
