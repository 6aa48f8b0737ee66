// The trigger held on a keyboard read from the kernel through the input helper (as in a Wayland session):
// recorded device streams, fed through a terminal, show and hide the sheet as the same keys do through the X
// server.
#include "desktop/support/EventLoop.h"
#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeSettingsStore.h"
#include "platform/linux/EvdevGlobalInput.h"
#include "trigger/EventTap.h"
#include "trigger/HoldDetector.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace pellam {
namespace {

class EvdevHoldTest : public testing::Test {
protected:
    void SetUp() override {
        // A terminal in raw mode passes the records unchanged, and its end reads as an error, as an
        // unplugged device's does.
        device_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(device_, 0);
        ASSERT_EQ(::grantpt(device_), 0);
        ASSERT_EQ(::unlockpt(device_), 0);
        const std::string path = ::ptsname(device_);
        const int reader = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        termios raw{};
        ASSERT_EQ(::tcgetattr(reader, &raw), 0);
        ::cfmakeraw(&raw);
        ASSERT_EQ(::tcsetattr(reader, TCSANOW, &raw), 0);
        ::close(reader);

        auto keymap = platform::XkbKeymap::compile({"us", "", "ctrl:nocaps"});
        ASSERT_TRUE(keymap);
        source = std::make_unique<platform::EvdevGlobalInput>(std::move(*keymap), PELLAM_INPUT_HELPER_PROGRAM,
                                                              std::vector<std::filesystem::path>{path});
        settings.set("holdDelay", 0.05);
        detector = std::make_unique<HoldDetector>(settings);
        detector->trigger = TriggerModifier::control;
        detector->mode = TriggerMode::hold;
        detector->onShow = [this] { ++shows; };
        detector->onHide = [this] { ++hides; };
        tap = std::make_unique<EventTap>(*source, accessibility);
        tap->onSignal = [this](const EventTap::Signal& signal) { detector->handle(signal); };
        ASSERT_TRUE(tap->start());
    }

    void TearDown() override {
        tap.reset();
        source.reset();
        if (device_ >= 0) {
            ::close(device_);
        }
    }

    void key(std::uint16_t code, std::int32_t value) { report(EV_KEY, code, value); }

    // One event as a report of its own, at the device's time `at` (seconds).
    void report(std::uint16_t type, std::uint16_t code, std::int32_t value, double at = 0) {
        input_event event{};
        event.type = type;
        event.code = code;
        event.value = value;
        const auto micro = static_cast<std::int64_t>(at * 1e6);
        event.input_event_sec = micro / 1'000'000;
        event.input_event_usec = micro % 1'000'000;
        ASSERT_EQ(::write(device_, &event, sizeof event), static_cast<ssize_t>(sizeof event));
        input_event frame = event;
        frame.type = EV_SYN;
        frame.code = SYN_REPORT;
        frame.value = 0;
        ASSERT_EQ(::write(device_, &frame, sizeof frame), static_cast<ssize_t>(sizeof frame));
    }

    // Lets the event loop run for a while, the hold timer included.
    static void pass(double seconds) {
        test::waitUntil([] { return false; }, seconds);
    }

    int device_ = -1;
    platform::FakeClock clock{Date(0)};
    platform::FakeAccessibility accessibility{clock};
    platform::FakeSettingsStore settings;
    std::unique_ptr<platform::EvdevGlobalInput> source;
    std::unique_ptr<HoldDetector> detector;
    std::unique_ptr<EventTap> tap;
    int shows = 0;
    int hides = 0;
};

TEST_F(EvdevHoldTest, HoldingCtrlShowsTheSheetAndLettingGoHidesIt) {
    key(KEY_LEFTCTRL, 1);
    // The kernel repeats a held key; the hold goes on through the repeats.
    for (int i = 0; i < 3; ++i) {
        key(KEY_LEFTCTRL, 2);
    }
    EXPECT_TRUE(test::waitUntil([&] { return shows == 1; }, 5));
    key(KEY_LEFTCTRL, 0);
    EXPECT_TRUE(test::waitUntil([&] { return hides == 1; }, 5));
}

TEST_F(EvdevHoldTest, CapsLockMadeControlIsTheTriggerAndAKeyPressedDuringTheHoldCancelsIt) {
    key(KEY_CAPSLOCK, 1);
    EXPECT_TRUE(test::waitUntil([&] { return shows == 1; }, 5));
    key(KEY_CAPSLOCK, 0);
    EXPECT_TRUE(test::waitUntil([&] { return hides == 1; }, 5));

    // Ctrl+S: a shortcut, not a hold.
    key(KEY_LEFTCTRL, 1);
    key(KEY_S, 1);
    key(KEY_S, 0);
    pass(0.3);
    key(KEY_LEFTCTRL, 0);
    pass(0.1);
    EXPECT_EQ(shows, 1);
}

// Right Alt may be AltGr, so the helper passes what is typed with it only as "a key": enough to cancel.
TEST_F(EvdevHoldTest, AKeyTypedWithRightAltCancelsItsHold) {
    detector->trigger = TriggerModifier::option;
    key(KEY_RIGHTALT, 1);
    key(KEY_Q, 1);
    key(KEY_Q, 0);
    pass(0.3);
    key(KEY_RIGHTALT, 0);
    pass(0.1);
    EXPECT_EQ(shows, 0);
    key(KEY_RIGHTALT, 1);
    EXPECT_TRUE(test::waitUntil([&] { return shows == 1; }, 5));
}

TEST_F(EvdevHoldTest, ZoomingWithCtrlAndTheWheelOrClickingAnotherButtonShowsNothing) {
    struct Case {
        const char* name;
        std::uint16_t type;
        std::uint16_t code;
        std::int32_t value;
    };
    const Case cases[] = {
        {"wheel", EV_REL, REL_WHEEL, -1},
        {"fine wheel", EV_REL, REL_WHEEL_HI_RES, 40},
        {"horizontal wheel", EV_REL, REL_HWHEEL, 1},
        {"right button", EV_KEY, BTN_RIGHT, 1},
        {"middle button", EV_KEY, BTN_MIDDLE, 1},
        {"back button", EV_KEY, BTN_SIDE, 1},
        {"touchpad scroll", EV_KEY, BTN_TOOL_DOUBLETAP, 1},
    };
    for (const auto& c : cases) {
        key(KEY_LEFTCTRL, 1);
        report(c.type, c.code, c.value);
        pass(0.15);
        key(KEY_LEFTCTRL, 0);
        if (c.type == EV_KEY) {
            report(c.type, c.code, 0);
        }
        pass(0.05);
        EXPECT_EQ(shows, 0) << c.name;
    }
    // Ctrl held alone still shows it.
    key(KEY_LEFTCTRL, 1);
    EXPECT_TRUE(test::waitUntil([&] { return shows == 1; }, 5));
}

TEST_F(EvdevHoldTest, MovingThePointerOnATouchpadLeavesTheSheetUpAndATapHidesIt) {
    key(KEY_LEFTCTRL, 1);
    EXPECT_TRUE(test::waitUntil([&] { return shows == 1; }, 5));
    // A finger that rests, glides across and lifts.
    report(EV_KEY, BTN_TOUCH, 1, 1.0);
    report(EV_ABS, ABS_X, 1000, 1.0);
    for (int step = 1; step <= 5; ++step) {
        report(EV_ABS, ABS_X, 1000 + 100 * step, 1.0 + 0.02 * step);
    }
    report(EV_KEY, BTN_TOUCH, 0, 1.12);
    pass(0.1);
    EXPECT_EQ(hides, 0);

    report(EV_KEY, BTN_TOUCH, 1, 2.0);
    report(EV_KEY, BTN_TOUCH, 0, 2.08);
    EXPECT_TRUE(test::waitUntil([&] { return hides == 1; }, 5));
}

TEST_F(EvdevHoldTest, AKeyboardUnpluggedDuringTheHoldHidesTheSheet) {
    key(KEY_LEFTCTRL, 1);
    EXPECT_TRUE(test::waitUntil([&] { return shows == 1; }, 5));
    ::close(device_);
    device_ = -1;
    EXPECT_TRUE(test::waitUntil([&] { return hides == 1; }, 5));
}

} // namespace
} // namespace pellam
