#include "platform/linux/EvdevDecoder.h"
#include "platform/linux/EvdevStream.h"
#include "platform/linux/XkbKeymap.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace pellam::platform {
namespace {

// One record of a device: which device, and the kernel's type, code and value.
struct Record {
    int device;
    std::uint16_t type;
    std::uint16_t code;
    std::int32_t value;
};

input_event eventOf(const Record& record) {
    input_event event{};
    event.type = record.type;
    event.code = record.code;
    event.value = record.value;
    return event;
}

// The program's events as short text: "flags ctrl", "key 1 ctrl", "down", "up".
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
    case InputEvent::Kind::disabled:
        return "disabled";
    }
    return "?";
}

constexpr std::int32_t press = 1, release = 0, repeat = 2;
constexpr int keyboard = 1, otherKeyboard = 2, mouse = 3;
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
        {"the left button; other buttons and motion are not reported",
         "",
         {{mouse, EV_REL, REL_X, 5},
          {mouse, EV_KEY, BTN_LEFT, press},
          {mouse, EV_KEY, BTN_RIGHT, press},
          {mouse, EV_KEY, BTN_RIGHT, release},
          {mouse, EV_KEY, BTN_LEFT, release}},
         0,
         {"down", "up"}},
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

TEST(EvdevDecoder, AnUnknownLayoutCompilesNoKeymap) {
    EXPECT_FALSE(XkbKeymap::compile({"no-such-layout", "", ""}));
}

TEST(EvdevStream, ReadsWholeRecordsFromAPipeAcrossSplitWritesAndReportsTheEnd) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
    EvdevStream stream(ends[0]);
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
    EXPECT_TRUE(read.events.empty());
    EXPECT_FALSE(read.ended);
    const std::size_t split = sizeof(input_event) + sizeof(input_event) / 2;
    ASSERT_EQ(::write(writer, bytes.data(), split), static_cast<ssize_t>(split));
    read = stream.readAvailable();
    ASSERT_EQ(read.events.size(), 1u);
    EXPECT_EQ(read.events[0].code, KEY_LEFTCTRL);
    EXPECT_EQ(read.events[0].value, press);
    ASSERT_EQ(::write(writer, bytes.data() + split, bytes.size() - split),
              static_cast<ssize_t>(bytes.size() - split));
    read = stream.readAvailable();
    ASSERT_EQ(read.events.size(), 2u);
    EXPECT_EQ(read.events[0].type, EV_SYN);
    EXPECT_EQ(read.events[1].value, release);
    EXPECT_FALSE(read.ended);

    ::close(writer);
    read = stream.readAvailable();
    EXPECT_TRUE(read.ended);
    EXPECT_EQ(read.error, 0);
}

TEST(EvdevStream, AFailedReadEndsTheDeviceWithItsError) {
    // A descriptor open for writing only cannot be read: the read fails as an unplugged device's does.
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
    ::close(ends[0]);
    EvdevStream stream(ends[1]);
    const auto read = stream.readAvailable();
    EXPECT_TRUE(read.ended);
    EXPECT_EQ(read.error, EBADF);
}

} // namespace
} // namespace pellam::platform
