// The trigger held on a keyboard read straight from the kernel (as in a Wayland session): recorded device
// streams, fed through a pipe, show and hide the sheet as the same keys do through the X server.
#include "desktop/support/EventLoop.h"
#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeSettingsStore.h"
#include "platform/linux/EvdevInputSource.h"
#include "trigger/EventTap.h"
#include "trigger/HoldDetector.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace pellam {
namespace {

class EvdevHoldTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::pipe2(pipe_, O_NONBLOCK | O_CLOEXEC), 0);
        auto keymap = platform::XkbKeymap::compile({"us", "", "ctrl:nocaps"});
        ASSERT_TRUE(keymap);
        source = std::make_unique<platform::EvdevInputSource>(std::move(*keymap));
        source->addDevice(1, platform::EvdevStream(pipe_[0]));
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
        if (pipe_[1] >= 0) {
            ::close(pipe_[1]);
        }
    }

    void key(std::uint16_t code, std::int32_t value) {
        input_event event{};
        event.type = EV_KEY;
        event.code = code;
        event.value = value;
        ASSERT_EQ(::write(pipe_[1], &event, sizeof event), static_cast<ssize_t>(sizeof event));
        const input_event report{{}, EV_SYN, SYN_REPORT, 0};
        ASSERT_EQ(::write(pipe_[1], &report, sizeof report), static_cast<ssize_t>(sizeof report));
    }

    // Lets the event loop run for a while, the hold timer included.
    static void pass(double seconds) {
        test::waitUntil([] { return false; }, seconds);
    }

    int pipe_[2] = {-1, -1};
    platform::FakeClock clock{Date(0)};
    platform::FakeAccessibility accessibility{clock};
    platform::FakeSettingsStore settings;
    std::unique_ptr<platform::EvdevInputSource> source;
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

TEST_F(EvdevHoldTest, AKeyboardUnpluggedDuringTheHoldHidesTheSheet) {
    key(KEY_LEFTCTRL, 1);
    EXPECT_TRUE(test::waitUntil([&] { return shows == 1; }, 5));
    ::close(pipe_[1]);
    pipe_[1] = -1;
    EXPECT_TRUE(test::waitUntil([&] { return hides == 1; }, 5));
    EXPECT_EQ(source->deviceCount(), 0u);
}

} // namespace
} // namespace pellam
