#include "platform/linux/XInputSource.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/EventLoop.h"
#include "support/Xdotool.h"

namespace pellam::platform {
namespace {

using test::waitUntil;
using test::xdotool;

using Kind = InputEvent::Kind;
constexpr auto shift = ModifierFlag::shift;
constexpr auto control = ModifierFlag::control;
constexpr auto option = ModifierFlag::option;
constexpr auto command = ModifierFlag::command;

std::string describe(const InputEvent& e) {
    switch (e.kind) {
    case Kind::flagsChanged:
        return "flags " + std::to_string(e.flags);
    case Kind::keyDown:
        return "key " + std::to_string(e.keyCode) + " flags " + std::to_string(e.flags);
    case Kind::mouseDown:
        return "down " + std::to_string(int(e.x)) + "," + std::to_string(int(e.y));
    case Kind::mouseUp:
        return "up " + std::to_string(int(e.x)) + "," + std::to_string(int(e.y));
    case Kind::otherPointer:
        return "other";
    case Kind::disabled:
        return "disabled";
    }
    return "?";
}

// The descriptions of a flags change and of a key press.
std::string flags(std::uint64_t f) {
    return "flags " + std::to_string(f);
}
std::string key(std::int64_t code, std::uint64_t f) {
    return "key " + std::to_string(code) + " flags " + std::to_string(f);
}

class InputTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(source.start([this](const InputEvent& e) { events.push_back(describe(e)); }));
        ASSERT_TRUE(source.isRunning());
    }

    int argc = 1;
    char name[8] = "test";
    char* argv[1] = {name};
    QCoreApplication app{argc, argv};
    XInputSource source;
    std::vector<std::string> events;
};

TEST_F(InputTest, KeyPressesCarryThePhysicalKeyAndTheFlagsOfThatMoment) {
    struct Case {
        const char* keys;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"key ctrl+c", {flags(control), key(8, control), flags(0)}},
        {"key a", {key(0, 0)}},
        {"key super+shift+z",
         {flags(command), flags(command | shift), key(6, command | shift), flags(command), flags(0)}},
        {"key alt+F5", {flags(option), key(96, option), flags(0)}},
        {"key ctrl+Page_Up", {flags(control), key(116, control), flags(0)}},
        {"key Return Delete BackSpace KP_Enter Escape",
         {key(36, 0), key(117, 0), key(51, 0), key(76, 0), key(53, 0)}},
        {"key ctrl+comma", {flags(control), key(43, control), flags(0)}},
        {"keydown super", {flags(command)}},
        {"keydown Control_R", {flags(command | control)}},
        {"key x", {key(7, command | control)}},
        {"keyup super keyup Control_R", {flags(control), flags(0)}},
        // Keys a Mac keyboard lacks get codes past the Mac range; each press still counts. Insert is
        // its own key, not the Mac's Help.
        {"key ctrl+Print", {flags(control), key(KeyCode::print, control), flags(0)}},
        {"key Pause Scroll_Lock XF86AudioPlay Hangul Henkan_Mode",
         {key(KeyCode::unnamed + 127, 0), key(KeyCode::unnamed + 78, 0), key(KeyCode::unnamed + 172, 0),
          key(KeyCode::unnamed + 130, 0), key(KeyCode::unnamed + 100, 0)}},
        {"key ctrl+Insert", {flags(control), key(KeyCode::insert, control), flags(0)}},
        // Caps Lock and Num Lock are modifiers without a flag of ours: nothing at all.
        {"key Caps_Lock Caps_Lock Num_Lock Num_Lock", {}},
    };
    for (const auto& c : cases) {
        events.clear();
        xdotool(c.keys);
        waitUntil([&] { return events.size() >= c.expected.size(); });
        // Late extras would show up here too.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        EXPECT_EQ(events, c.expected) << c.keys;
    }
}

// Key codes of the physical keys: Caps Lock 66, left Control 37, left Alt 64, C 54.
TEST_F(InputTest, ModifierFlagsFollowTheKeymapEvenWhenItChangesWhileRunning) {
    struct Case {
        const char* options; // setxkbmap's, after clearing the earlier ones
        const char* keys;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"ctrl:nocaps", "keydown 66 key 54 keyup 66", {flags(control), key(8, control), flags(0)}},
        // The physical Control key is Caps Lock now: no flag, and no key press either.
        {"ctrl:swapcaps",
         "key 37 key 37 keydown 66 key 54 keyup 66",
         {flags(control), key(8, control), flags(0)}},
        {"altwin:swap_alt_win", "keydown 64 key 54 keyup 64", {flags(command), key(8, command), flags(0)}},
        {"", "keydown 66 keyup 66 keydown 37 keyup 37", {flags(control), flags(0)}},
    };
    struct Restore {
        ~Restore() { std::system("setxkbmap -option ''"); }
    } restore;
    for (const auto& c : cases) {
        ASSERT_EQ(std::system((std::string("setxkbmap -option '' -option '") + c.options + "'").c_str()), 0);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        events.clear();
        xdotool(c.keys);
        waitUntil([&] { return events.size() >= c.expected.size(); });
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        EXPECT_EQ(events, c.expected) << c.options;
    }
}

TEST_F(InputTest, LeftClicksCarryThePointerPositionAndTheTimeSeen) {
    std::vector<InputEvent> clicks;
    source.stop();
    ASSERT_TRUE(source.start([&](const InputEvent& e) { clicks.push_back(e); }));
    const auto before = Date::now();
    // The right click is only other pointer input; the releases of keys give nothing.
    xdotool("mousemove 300 200 click 3 mousemove 640 480 click 1");
    waitUntil([&] { return clicks.size() >= 3; });
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    const auto after = Date::now();
    ASSERT_EQ(clicks.size(), 3u);
    EXPECT_EQ(clicks[0].kind, Kind::otherPointer);
    clicks.erase(clicks.begin());
    EXPECT_EQ(clicks[0].kind, Kind::mouseDown);
    EXPECT_EQ(clicks[1].kind, Kind::mouseUp);
    for (const auto& click : clicks) {
        EXPECT_EQ(click.x, 640);
        EXPECT_EQ(click.y, 480);
        EXPECT_GE(click.when, before);
        EXPECT_LE(click.when, after);
    }
    EXPECT_LE(clicks[0].when, clicks[1].when);
}

TEST_F(InputTest, OtherButtonsAndWheelClicksAreOtherPointerInputByTheirPressesAndMotionIsNothing) {
    struct Case {
        const char* actions;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // Middle, right, the wheel up, down, left and right, back and forward.
        {"click 2 click 3 click 4 click 5 click 6 click 7 click 8 click 9",
         std::vector<std::string>(8, "other")},
        {"keydown ctrl click 4 keyup ctrl", {flags(control), "other", flags(0)}},
        // Motion is watched while a modifier is held; moving is not scrolling.
        {"keydown ctrl mousemove 100 100 mousemove 400 300 keyup ctrl mousemove 200 200",
         {flags(control), flags(0)}},
    };
    for (const auto& c : cases) {
        events.clear();
        xdotool(c.actions);
        waitUntil([&] { return events.size() >= c.expected.size(); });
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        EXPECT_EQ(events, c.expected) << c.actions;
    }
}

TEST_F(InputTest, OnAScaledScreenClicksAreInLogicalPixels) {
    std::vector<InputEvent> clicks;
    source.stop();
    ASSERT_TRUE(source.start([&](const InputEvent& e) { clicks.push_back(e); }));
    for (const double ratio : {1.5, 2.0}) {
        clicks.clear();
        source.setScreenScale(ScreenScale({{{0, 0, 1920 / ratio, 1080 / ratio}, ratio}}));
        xdotool("mousemove 600 300 click 1");
        waitUntil([&] { return clicks.size() >= 2; });
        ASSERT_EQ(clicks.size(), 2u);
        EXPECT_EQ(clicks[0].x, 600 / ratio);
        EXPECT_EQ(clicks[0].y, 300 / ratio);
    }
}

TEST_F(InputTest, StartTwiceKeepsOneSubscriptionAndStopEndsDelivery) {
    EXPECT_TRUE(source.start([](const InputEvent&) { FAIL() << "the second handler is not taken"; }));
    xdotool("key b");
    EXPECT_TRUE(waitUntil([&] { return events.size() == 1; }));
    source.stop();
    EXPECT_FALSE(source.isRunning());
    xdotool("key b");
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_EQ(events.size(), 1u);
}

TEST(InputConnectionTest, WithoutAServerStartFails) {
    XInputSource source(":999");
    EXPECT_FALSE(source.start([](const InputEvent&) {}));
    EXPECT_FALSE(source.isRunning());
}

// An X server of the test's own, to break the connection and bring it back.
class PrivateServer {
public:
    bool start(const std::string& display = {}) {
        QStringList arguments{"-nolisten", "tcp", "-screen", "0", "800x600x24"};
        arguments << (display.empty() ? QStringList{"-displayfd", "1"}
                                      : QStringList{QString::fromStdString(display)});
        server_.start("Xvfb", arguments);
        if (!server_.waitForStarted(5000)) {
            return false;
        }
        if (display.empty()) {
            if (!server_.waitForReadyRead(10000)) {
                return false;
            }
            display_ = ":" + server_.readLine().trimmed().toStdString();
        } else {
            display_ = display;
        }
        const auto socket = "/tmp/.X11-unix/X" + display_.substr(1);
        return waitUntil([&] { return std::filesystem::exists(socket); }, 10);
    }
    void stop() {
        server_.terminate();
        server_.waitForFinished(5000);
    }
    ~PrivateServer() {
        if (server_.state() != QProcess::NotRunning) {
            server_.kill();
            server_.waitForFinished(5000);
        }
    }
    const std::string& display() const { return display_; }

private:
    QProcess server_;
    std::string display_;
};

TEST(InputConnectionTest, ABrokenConnectionReportsDisabledAndSubscribesAgain) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name};
    QCoreApplication app(argc, argv);
    PrivateServer server;
    ASSERT_TRUE(server.start());
    XInputSource source(server.display());
    std::vector<std::string> events;
    ASSERT_TRUE(source.start([&](const InputEvent& e) { events.push_back(describe(e)); }));

    server.stop();
    ASSERT_TRUE(waitUntil([&] { return !events.empty(); }));
    EXPECT_EQ(events, std::vector<std::string>{"disabled"});
    EXPECT_TRUE(source.isRunning());

    PrivateServer again;
    ASSERT_TRUE(again.start(server.display()));
    const auto typed = [&] {
        std::system(("DISPLAY=" + server.display() + " xdotool key a").c_str());
        return waitUntil([&] { return events.back() == "key 0 flags 0"; }, 0.5);
    };
    EXPECT_TRUE(waitUntil(typed, 20));
}

} // namespace
} // namespace pellam::platform
