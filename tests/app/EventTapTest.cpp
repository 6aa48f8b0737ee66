#include "trigger/EventTap.h"

#include "Log.h"
#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeGlobalInput.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pellam {
namespace {

using platform::InputEvent;
using platform::LogLevel;
using Kind = InputEvent::Kind;

struct Line {
    LogLevel level;
    std::string message;
    bool operator==(const Line&) const = default;
};

void PrintTo(const Line& line, std::ostream* out) {
    *out << static_cast<int>(line.level) << " \"" << line.message << '"';
}

class RecordingSink : public platform::LogSink {
public:
    explicit RecordingSink(std::vector<Line>& lines) : lines_(lines) {}
    bool isEnabled(LogLevel) const override { return true; }
    void write(LogLevel level, std::string_view, std::string_view, std::string_view message) override {
        lines_.push_back({level, std::string(message)});
    }

private:
    std::vector<Line>& lines_;
};

InputEvent event(Kind kind, std::uint64_t flags = 0, std::int64_t keyCode = 0, double x = 0, double y = 0) {
    InputEvent e;
    e.kind = kind;
    e.flags = flags;
    e.keyCode = keyCode;
    e.x = x;
    e.y = y;
    e.when = Date(1); // the source's own time, which the tap does not pass on
    return e;
}

class EventTapTest : public testing::Test {
protected:
    EventTapTest() {
        Log::setSink(std::make_unique<RecordingSink>(lines));
        tap->onSignal = [this](const EventTap::Signal& signal) { received.push_back(signal); };
    }
    ~EventTapTest() override {
        tap.reset();
        Log::setSink(nullptr);
    }

    platform::FakeClock clock;
    platform::FakeAccessibility accessibility{clock};
    platform::FakeGlobalInput input;
    std::unique_ptr<EventTap> tap = std::make_unique<EventTap>(input, accessibility, clock.clock());
    std::vector<Line> lines;
    std::vector<EventTap::Signal> received;
};

TEST_F(EventTapTest, StartsOnlyWhenTrustedAndOnce) {
    accessibility.setTrusted(false);
    EXPECT_FALSE(tap->start());
    EXPECT_FALSE(tap->isRunning());
    EXPECT_EQ(input.startCount(), 0);
    EXPECT_TRUE(lines.empty());

    accessibility.setTrusted(true);
    EXPECT_TRUE(tap->start());
    EXPECT_TRUE(tap->start());
    EXPECT_TRUE(tap->isRunning());
    EXPECT_EQ(input.startCount(), 1);
    EXPECT_EQ(lines, (std::vector<Line>{{LogLevel::info, "event tap running"}}));
}

TEST_F(EventTapTest, ASourceThatWillNotStartIsLogged) {
    input.setAvailable(false);
    EXPECT_FALSE(tap->start());
    EXPECT_FALSE(tap->isRunning());
    EXPECT_EQ(lines,
              (std::vector<Line>{{LogLevel::error, "could not create the event tap despite being trusted"}}));

    input.setAvailable(true);
    EXPECT_TRUE(tap->start());
}

TEST_F(EventTapTest, StopAndStartAfresh) {
    tap->stop(); // not started: nothing to do
    EXPECT_TRUE(tap->start());
    tap->stop();
    EXPECT_FALSE(tap->isRunning());
    EXPECT_FALSE(input.isRunning());
    EXPECT_FALSE(input.push(event(Kind::flagsChanged, 0x100000)));

    EXPECT_TRUE(tap->start());
    EXPECT_EQ(input.startCount(), 2);
    EXPECT_TRUE(input.push(event(Kind::flagsChanged, 0x100000)));
    QCoreApplication::processEvents();
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(EventTapTest, EventsBecomeSignalsOneTurnLaterInOrder) {
    ASSERT_TRUE(tap->start());
    clock.advance(5);
    const Date now = clock.now();
    input.push(event(Kind::flagsChanged, 0x40000));
    input.push(event(Kind::keyDown, 0x40000, 8));
    input.push(event(Kind::mouseDown, 0, 0, -12.5, 800));
    input.push(event(Kind::disabled));
    input.push(event(Kind::mouseUp, 0x40000, 0, 1920, 0));
    input.push(event(Kind::otherPointer, 0x40000));
    input.push(event(Kind::flagsChanged, 0));
    EXPECT_TRUE(received.empty());

    QCoreApplication::processEvents();
    const std::vector<EventTap::Signal> expected = {
        EventTap::FlagsChanged{0x40000},
        EventTap::KeyDown{8, 0x40000},
        EventTap::MouseDown{{-12.5, 800}, now},
        EventTap::MouseUp{{1920, 0}, now},
        EventTap::OtherPointer{},
        EventTap::FlagsChanged{0},
    };
    EXPECT_EQ(received, expected);
    EXPECT_EQ(lines, (std::vector<Line>{{LogLevel::info, "event tap running"},
                                        {LogLevel::error, "event tap disabled (4294967295); re-enabling"}}));
}

TEST_F(EventTapTest, CallsTheCallbackAssignedWhenTheEventArrived) {
    ASSERT_TRUE(tap->start());
    std::vector<EventTap::Signal> later;
    input.push(event(Kind::keyDown, 0, 1));
    tap->onSignal = [&](const EventTap::Signal& signal) { later.push_back(signal); };
    input.push(event(Kind::keyDown, 0, 2));
    tap->onSignal = nullptr;
    input.push(event(Kind::keyDown, 0, 3));
    tap->onSignal = [&](const EventTap::Signal& signal) { later.push_back(signal); };
    QCoreApplication::processEvents();

    EXPECT_EQ(received, (std::vector<EventTap::Signal>{EventTap::KeyDown{1, 0}}));
    EXPECT_EQ(later, (std::vector<EventTap::Signal>{EventTap::KeyDown{2, 0}}));
}

TEST_F(EventTapTest, DestroyingTheTapStopsTheSourceAndDropsPendingSignals) {
    ASSERT_TRUE(tap->start());
    input.push(event(Kind::keyDown, 0, 1));
    tap.reset();
    EXPECT_FALSE(input.isRunning());
    QCoreApplication::processEvents();
    EXPECT_TRUE(received.empty());
}

} // namespace
} // namespace pellam
