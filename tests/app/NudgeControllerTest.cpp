#include "coach/NudgeController.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <QAccessible>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

#include "desktop/support/EventLoop.h"
#include "platform/fake/FakeWorkspace.h"
#include "presentation/OverlayPanel.h"
#include "support/PointerPlacementCase.h"
#include "support/ScopedEnv.h"
#include "support/ShippedTables.h"

namespace pellam {
namespace {

using namespace std::chrono_literals;
using Mod = KeyCombo::Modifiers;
using Rect = SheetPlacement::Rect;
using test::PointerPlacementCase;
using test::ScopedEnv;
using test::waitUntil;

// Longer than the panel's fades, with room for a loaded machine.
constexpr double afterFade = 0.4;

const KeyCombo save(Mod::control, "S");

TEST(NudgePlacement, BesideThePointerAndInsideTheFrame) {
    const Rect frame{100, 40, 1000, 800}; // x 100...1100, y 40...840
    const PointerPlacementCase cases[] = {
        {"right of and below the pointer", 300, 60, {500, 500}, {518, 422}},
        {"near the right edge: flips left", 300, 60, {1000, 500}, {682, 422}},
        {"near the bottom: flips above", 300, 60, {500, 100}, {518, 118}},
        {"bottom right corner: left and above", 300, 60, {1090, 50}, {772, 68}},
        {"too wide for either side: 14 from the left edge", 1000, 60, {500, 500}, {114, 422}},
        {"pointer left of the frame: pushed in from the left", 300, 60, {20, 500}, {114, 422}},
        {"pointer above the frame (a top panel): 14 below the top", 300, 60, {500, 850}, {518, 766}},
        {"flipped above past the top: 14 below the top", 300, 820, {500, 300}, {518, 6}},
    };
    PointerPlacementCase::expectAll(&NudgeController::origin, frame, cases);
}

class NudgeControllerTest : public testing::Test {
protected:
    void SetUp() override {
        QScreen& screen = *QGuiApplication::screens().first();
        QCursor::setPos(screen.geometry().center());
    }

    test::ShippedTables tables;
    ScopedEnv motion{"PELLAM_REDUCE_MOTION", std::nullopt};
};

// In the toolkit's own coordinates (y downwards) the toast's top-left corner is 18 right of and 18 below
// the pointer, at the size of its content.
TEST_F(NudgeControllerTest, ShowsTheToastBelowAndRightOfThePointer) {
    NudgeController nudge;
    EXPECT_EQ(nudge.panel(), nullptr);
    nudge.show("Save", save, NudgeView::Teach{3});
    ASSERT_NE(nudge.panel(), nullptr);
    ASSERT_NE(nudge.view(), nullptr);
    EXPECT_TRUE(nudge.panel()->isVisible());
    const QPoint pointer = QCursor::pos();
    const QSize size = nudge.view()->size().toSize();
    EXPECT_EQ(nudge.panel()->geometry().topLeft(), pointer + QPoint(18, 18));
    EXPECT_EQ(nudge.panel()->geometry().width(), std::ceil(nudge.view()->size().width()));
    EXPECT_NEAR(nudge.panel()->geometry().height(), size.height(), 1);
    EXPECT_TRUE(nudge.timer().isActive());
}

TEST_F(NudgeControllerTest, ASecondShowReplacesTheToastAndRestartsItsTime) {
    NudgeController nudge(60s);
    nudge.show("Save", save, NudgeView::Teach{3});
    OverlayPanel* panel = nudge.panel();
    ASSERT_TRUE(waitUntil([&] { return nudge.timer().remainingTime() < 59'950; }));
    const int before = nudge.timer().remainingTime();

    nudge.show("Save As\u2026", KeyCombo(Mod{Mod::control, Mod::shift}, "S"), NudgeView::Graduated{});
    EXPECT_GT(nudge.timer().remainingTime(), before);
    EXPECT_EQ(nudge.panel(), panel) << "one panel, reused";
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(nudge.view()->isGraduated());
    EXPECT_EQ(nudge.view()->title(), "Save As\u2026");
    EXPECT_EQ(panel->geometry().width(), std::ceil(nudge.view()->size().width()));
}

TEST_F(NudgeControllerTest, HidesItselfWhenItsTimeIsUp) {
    NudgeController nudge(1ms);
    nudge.show("Save", save, NudgeView::Teach{3});
    EXPECT_TRUE(waitUntil([&] { return !nudge.panel()->isVisible(); }));
    EXPECT_FALSE(nudge.timer().isActive());
}

TEST_F(NudgeControllerTest, HideStopsTheTimerAndFadesOut) {
    NudgeController nudge;
    nudge.hide(); // nothing shown yet: nothing happens
    EXPECT_EQ(nudge.panel(), nullptr);

    nudge.show("Save", save, NudgeView::Teach{3});
    nudge.hide();
    EXPECT_FALSE(nudge.timer().isActive());
    EXPECT_TRUE(nudge.panel()->isFadingOut());
    EXPECT_TRUE(waitUntil([&] { return !nudge.panel()->isVisible(); }));
}

// A key press hides the teaching toast and, in the same step, shows the graduation toast: the fade-out
// that the hide started must not take the new toast away when it ends.
TEST_F(NudgeControllerTest, ShowDuringTheFadeOutKeepsTheNewToast) {
    NudgeController nudge;
    nudge.show("Save", save, NudgeView::Teach{3});
    ASSERT_TRUE(waitUntil([&] { return nudge.panel()->windowOpacity() == 1.0; }));

    nudge.hide();
    ASSERT_TRUE(nudge.panel()->isFadingOut());
    nudge.show("Save", save, NudgeView::Graduated{});

    waitUntil([] { return false; }, afterFade);
    EXPECT_TRUE(nudge.panel()->isVisible());
    EXPECT_DOUBLE_EQ(nudge.panel()->windowOpacity(), 1.0);
    EXPECT_TRUE(nudge.view()->isGraduated());
    EXPECT_TRUE(nudge.timer().isActive());
}

// What a screen reader finds when the toast appears: an element of the notification role, showing, named
// with the title and the shortcut in words. (The desktop test watches the event on the bus.)
TEST_F(NudgeControllerTest, EveryToastIsAnnouncedWithItsTitleAndShortcut) {
    struct Case {
        const char* language;
        std::string title;
        KeyCombo combo;
        NudgeView::Kind kind;
        std::string announcement;
    };
    const std::vector<Case> cases{
        {"en", "Save", save, NudgeView::Teach{3}, "Save. Shortcut: Control S"},
        {"en", "Save", save, NudgeView::Graduated{}, "Save. Shortcut: Control S"},
        {"de", "Speichern", KeyCombo(Mod::command, "\u2326"), NudgeView::Teach{4},
         "Speichern. Tastenk\u00FCrzel: Super Entfernen"},
    };
    NudgeController nudge;
    QAccessibleInterface* element = nudge.announcer().element();
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->role(), QAccessible::Notification);
    EXPECT_TRUE(element->state().invisible);
    for (const auto& c : cases) {
        tables.use(c.language);
        nudge.show(c.title, c.combo, c.kind);
        EXPECT_EQ(element->text(QAccessible::Name).toStdString(), c.announcement);
        EXPECT_FALSE(element->state().invisible) << c.announcement;
    }
    nudge.hide();
    EXPECT_TRUE(element->state().invisible);
    // The panel itself stays out of screen readers' way, as every overlay does.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(nudge.panel())->state().invisible);
}

// Run with tests/app/two-screens.json (see SheetControllerTest): the toast shows beside the pointer on the
// screen of the window in front, and in its middle while the pointer is elsewhere.
TEST(TwoScreens, TheToastShowsOnTheScreenOfTheWindowInFront) {
    const auto screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2)
        << "run with QT_QPA_PLATFORM=offscreen:configfile=tests/app/two-screens.json";
    const ScopedEnv x11{"XDG_SESSION_TYPE", "x11"};
    const ScopedEnv motion{"PELLAM_REDUCE_MOTION", std::nullopt};
    test::ShippedTables tables;
    platform::FakeWorkspace workspace;
    workspace.setFrontmostWindowFrame(platform::WindowFrame{2200, 100, 800, 600}); // on the right
    NudgeController nudge(60s, &workspace);

    QCursor::setPos(2200, 300);
    nudge.show("Save", save, NudgeView::Teach{3});
    ASSERT_NE(nudge.panel(), nullptr);
    EXPECT_EQ(nudge.panel()->geometry().topLeft(), QPoint(2218, 318));

    QCursor::setPos(400, 300);
    nudge.show("Save", save, NudgeView::Teach{3});
    const QRect right = screens[1]->availableGeometry();
    const QRect placed = nudge.panel()->geometry();
    EXPECT_TRUE(right.contains(placed));
    EXPECT_LE(std::abs(placed.center().x() - right.center().x()), 1);
    nudge.hide();
}

} // namespace
} // namespace pellam
