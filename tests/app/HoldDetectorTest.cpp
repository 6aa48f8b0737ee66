#include "trigger/HoldDetector.h"

#include "desktop/support/EventLoop.h"
#include "platform/InputEvent.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeSettingsStore.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace pellam {
namespace {

namespace Flag = platform::ModifierFlag;
constexpr std::uint64_t cmd = Flag::command, opt = Flag::option, ctrl = Flag::control, shift = Flag::shift,
                        fn = Flag::function;
constexpr std::uint64_t capsLock = 0x10000;

// One step of a gesture script.
struct Step {
    enum Kind { flags, key, mouseDown, mouseUp, otherPointer, fire, wait } kind;
    std::uint64_t value = 0; // flags
    double seconds = 0;      // wait
};
Step F(std::uint64_t value) {
    return {Step::flags, value};
}
// scroll: any other button, a scroll or a tap.
const Step key{Step::key}, press{Step::mouseDown}, lift{Step::mouseUp}, scroll{Step::otherPointer},
    fire{Step::fire};
Step wait(double seconds) {
    return {Step::wait, 0, seconds};
}

struct Outcome {
    int shows = 0;
    int hides = 0;
    bool triggerDown = false;
    bool canceled = false;
    bool showing = false;
    bool timerPending = false;
    bool lastCleanRelease = false;
    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* out) {
    *out << "shows " << o.shows << ", hides " << o.hides << (o.triggerDown ? ", down" : "")
         << (o.canceled ? ", canceled" : "") << (o.showing ? ", showing" : "")
         << (o.timerPending ? ", timer" : "") << (o.lastCleanRelease ? ", lastCleanRelease" : "");
}

class HoldDetectorTest : public testing::Test {
protected:
    std::unique_ptr<HoldDetector> make(TriggerModifier trigger, TriggerMode mode) {
        auto detector = std::make_unique<HoldDetector>(settings, clock.clock());
        detector->trigger = trigger;
        detector->mode = mode;
        detector->onShow = [this] { ++shows; };
        detector->onHide = [this] { ++hides; };
        return detector;
    }

    // Lets the pending hold timer run out and the show step after it run.
    static void runTimer(HoldDetector& detector) {
        test::waitUntil([&] { return !detector.timerPending(); }, 5);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    void run(HoldDetector& detector, const std::vector<Step>& steps) {
        for (const auto& step : steps) {
            switch (step.kind) {
            case Step::flags:
                detector.handle(EventTap::FlagsChanged{step.value});
                break;
            case Step::key:
                detector.handle(EventTap::KeyDown{8, cmd});
                break;
            case Step::mouseDown:
                detector.handle(EventTap::MouseDown{{10, 10}, clock.now()});
                break;
            case Step::mouseUp:
                detector.handle(EventTap::MouseUp{{10, 10}, clock.now()});
                break;
            case Step::otherPointer:
                detector.handle(EventTap::OtherPointer{});
                break;
            case Step::fire:
                runTimer(detector);
                break;
            case Step::wait:
                clock.advance(step.seconds);
                break;
            }
        }
    }

    Outcome outcome(const HoldDetector& detector) const {
        return {shows,
                hides,
                detector.triggerDown(),
                detector.canceled(),
                detector.showing(),
                detector.timerPending(),
                detector.lastCleanRelease().has_value()};
    }

    platform::FakeSettingsStore settings;
    // At zero, the 0.4 s gap lands exactly on the window's edge.
    platform::FakeClock clock{Date(0)};
    int shows = 0;
    int hides = 0;
};

struct Script {
    const char* name;
    TriggerModifier trigger;
    TriggerMode mode;
    std::vector<Step> steps;
    Outcome expected;
};

TEST_F(HoldDetectorTest, Gestures) {
    constexpr auto hold = TriggerMode::hold, twice = TriggerMode::doubleTap;
    constexpr auto command = TriggerModifier::command, control = TriggerModifier::control;
    const Outcome idle{};
    const Outcome shown{1, 0, true, false, true};
    const Outcome shownAndHidden{1, 1};
    const Outcome canceledHeld{0, 0, true, true};
    const Outcome cleanTap{0, 0, false, false, false, false, true};
    const Script scripts[] = {
        // hold
        {"held past the delay", command, hold, {F(cmd), fire, F(cmd), fire}, shown},
        {"released after showing",
         command,
         hold,
         {F(cmd), fire, F(cmd | capsLock), F(0), fire},
         shownAndHidden},
        {"tapped under the delay", command, hold, {F(cmd), F(0), fire}, idle},
        {"armed while held", control, hold, {F(ctrl)}, {0, 0, true, false, false, true}},
        {"key before the delay", command, hold, {F(cmd), key, fire}, canceledHeld},
        {"key then release", command, hold, {F(cmd), key, fire, F(0)}, idle},
        {"key while showing", command, hold, {F(cmd), fire, key, F(0)}, shownAndHidden},
        {"click while armed", command, hold, {F(cmd), press, fire}, canceledHeld},
        {"release click while showing", command, hold, {F(cmd), fire, lift, F(0)}, shownAndHidden},
        {"control with the wheel (zooming) before the delay",
         control,
         hold,
         {F(ctrl), scroll, fire},
         canceledHeld},
        {"scroll or right click while showing", control, hold, {F(ctrl), fire, scroll, F(0)}, shownAndHidden},
        {"other modifier while showing",
         command,
         hold,
         {F(cmd), fire, F(cmd | opt), F(cmd), fire},
         {1, 1, true, true}},
        {"other modifier first", command, hold, {F(opt), F(opt | cmd), F(cmd), fire}, canceledHeld},
        {"shift first stays canceled", command, hold, {F(shift), F(shift | cmd), F(cmd), fire}, canceledHeld},
        {"shift while showing", control, hold, {F(ctrl), fire, F(ctrl | shift)}, {1, 1, true, true}},
        {"shift alone releases", command, hold, {F(cmd), F(shift), fire}, idle},
        {"fn with command", command, hold, {F(cmd), F(cmd | fn), fire}, shown},
        {"command with control", control, hold, {F(ctrl), F(ctrl | cmd), fire}, canceledHeld},
        {"control with option", TriggerModifier::option, hold, {F(opt | ctrl), fire}, canceledHeld},
        {"input without the trigger", command, hold, {F(opt), key, press, lift, scroll, F(0), fire}, idle},
        // doubleTap
        {"one press", command, twice, {F(cmd), fire}, {0, 0, true}},
        {"tap", command, twice, {F(cmd), F(0)}, cleanTap},
        {"second press inside the gap", command, twice, {F(cmd), F(0), wait(0.39), F(cmd), fire}, shown},
        {"second press at the gap",
         command,
         twice,
         {F(cmd), F(0), wait(0.4), F(cmd), fire},
         {0, 0, true, false, false, false, true}},
        {"late press opens a new gap",
         command,
         twice,
         {F(cmd), F(0), wait(1), F(cmd), F(0), wait(0.2), F(cmd), fire},
         shown},
        {"a long first tap", control, twice, {F(ctrl), wait(5), F(0), wait(0.1), F(ctrl), fire}, shown},
        {"canceled tap", command, twice, {F(cmd), key, F(0), wait(0.1), F(cmd), fire}, {0, 0, true}},
        {"tap with another modifier",
         command,
         twice,
         {F(cmd), F(cmd | ctrl), F(0), wait(0.1), F(cmd), fire},
         {0, 0, true}},
        {"late press canceled", command, twice, {F(cmd), F(0), wait(1), F(cmd), key}, canceledHeld},
        {"click between taps", command, twice, {F(cmd), F(0), press, lift, wait(0.1), F(cmd), fire}, shown},
        {"scroll between taps", control, twice, {F(ctrl), F(0), scroll, wait(0.1), F(ctrl), fire}, shown},
        {"release after showing",
         command,
         twice,
         {F(cmd), F(0), F(cmd), fire, F(0), wait(0.1), F(cmd), fire},
         {1, 1, true}},
        {"second press let go early",
         command,
         twice,
         {F(cmd), F(0), F(cmd), F(0), wait(0.1), F(cmd), fire},
         shown},
    };
    for (const auto& script : scripts) {
        shows = hides = 0;
        const auto detector = make(script.trigger, script.mode);
        detector->_delayOverride = 0;
        run(*detector, script.steps);
        EXPECT_EQ(outcome(*detector), script.expected) << script.name;
    }
}

TEST_F(HoldDetectorTest, DelayIsReadAtEveryArm) {
    const auto detector = make(TriggerModifier::command, TriggerMode::hold);
    const auto* timer = detector->findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    const auto armedFor = [&](std::optional<platform::SettingsStore::Value> stored) {
        if (stored) {
            settings.set("holdDelay", *stored);
        } else {
            settings.remove("holdDelay");
        }
        detector->handle(EventTap::FlagsChanged{cmd});
        const int interval = detector->timerPending() ? timer->interval() : -1;
        detector->handle(EventTap::FlagsChanged{0});
        return interval;
    };
    EXPECT_EQ(armedFor(std::nullopt), 250);
    EXPECT_EQ(armedFor(0.0), 250);
    EXPECT_EQ(armedFor(-1.0), 250);
    EXPECT_EQ(armedFor(std::string("soon")), 250);
    EXPECT_EQ(armedFor(0.5), 500);
    EXPECT_EQ(armedFor(1.25), 1250); // changed between presses: the next press uses it
    EXPECT_EQ(armedFor(1e12), INT_MAX);

    detector->_delayOverride = 0.1;
    EXPECT_EQ(armedFor(0.5), 100);
}

TEST_F(HoldDetectorTest, ShowsAfterTheStoredDelay) {
    settings.set("holdDelay", 0.02);
    const auto detector = make(TriggerModifier::control, TriggerMode::hold);
    detector->handle(EventTap::FlagsChanged{ctrl});
    EXPECT_TRUE(test::waitUntil([&] { return shows == 1; }, 5));
}

TEST_F(HoldDetectorTest, AReleaseBetweenTheTimerAndTheShowStepWins) {
    const std::vector<std::pair<const char*, EventTap::Signal>> between = {
        {"release", EventTap::FlagsChanged{0}},
        {"key", EventTap::KeyDown{8, cmd}},
        {"other modifier", EventTap::FlagsChanged{cmd | opt}},
    };
    for (const auto& [name, signal] : between) {
        shows = 0;
        const auto& inBetween = signal;
        const auto detector = make(TriggerModifier::command, TriggerMode::hold);
        detector->_delayOverride = 0;
        // Connected after the detector's own handler, so it runs once the show step is queued.
        QObject::connect(detector->findChild<QTimer*>(), &QTimer::timeout, detector.get(),
                         [&detector, &inBetween] { detector->handle(inBetween); });
        detector->handle(EventTap::FlagsChanged{cmd});
        runTimer(*detector);
        EXPECT_EQ(shows, 0) << name;
        EXPECT_FALSE(detector->showing()) << name;
    }
}

TEST_F(HoldDetectorTest, ADestroyedDetectorNeverShows) {
    for (const bool timerRan : {false, true}) {
        shows = 0;
        auto detector = make(TriggerModifier::command, TriggerMode::hold);
        detector->_delayOverride = 0;
        detector->handle(EventTap::FlagsChanged{cmd});
        if (timerRan) { // the timer goes off by hand, so the show step is left queued
            ASSERT_TRUE(QMetaObject::invokeMethod(detector->findChild<QTimer*>(), "timeout"));
        }
        detector.reset();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(shows, 0) << timerRan;
    }
}

TEST_F(HoldDetectorTest, ResetForgetsTheGesture) {
    const std::pair<const char*, std::vector<Step>> before[] = {
        {"showing", {F(cmd), F(0), F(cmd), fire}},
        {"armed", {F(cmd), F(0), F(cmd)}},
        {"canceled", {F(cmd), key}},
        {"after a tap", {F(cmd), F(0)}},
    };
    for (const auto& [name, steps] : before) {
        shows = hides = 0;
        const auto detector = make(TriggerModifier::command, TriggerMode::doubleTap);
        detector->_delayOverride = 0;
        run(*detector, steps);
        const int shown = shows;
        detector->reset();
        EXPECT_EQ(outcome(*detector), (Outcome{shown, shown})) << name;
        // The next press is a first tap again.
        run(*detector, {F(cmd), fire});
        EXPECT_EQ(shows, shown) << name;
    }
}

TEST_F(HoldDetectorTest, ReadsTriggerAndModeFromTheSettings) {
    EXPECT_EQ(HoldDetector(settings).trigger, TriggerModifier::control);
    EXPECT_EQ(HoldDetector(settings).mode, TriggerMode::hold);
    settings.set("triggerModifier", std::string("option"));
    settings.set("triggerMode", std::string("doubleTap"));
    const HoldDetector detector(settings);
    EXPECT_EQ(detector.trigger, TriggerModifier::option);
    EXPECT_EQ(detector.mode, TriggerMode::doubleTap);
}

} // namespace
} // namespace pellam
