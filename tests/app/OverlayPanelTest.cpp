#include "presentation/OverlayPanel.h"

#include <optional>
#include <string>

#include <QAccessible>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <gtest/gtest.h>

#include "desktop/support/EventLoop.h"
#include "support/ScopedEnv.h"

namespace pellam {
namespace {

using test::ScopedEnv;
using test::waitUntil;

// Longer than either fade, with room for a loaded machine.
constexpr double afterFade = 0.4;

void spin(double seconds) {
    waitUntil([] { return false; }, seconds);
}

QScreen& firstScreen() {
    return *QGuiApplication::screens().first();
}

TEST(OverlayPanel, PresentAndDismiss) {
    struct Case {
        const char* name;
        bool animated;
        bool reduceMotion;
        bool fades; // present starts transparent, dismiss leaves it on screen for a moment
    };
    const Case cases[] = {
        {"animated", true, false, true},
        {"not animated", false, false, false},
        {"animated under reduce motion", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv motion("PELLAM_REDUCE_MOTION",
                         c.reduceMotion ? std::optional<std::string>("1") : std::nullopt);
        OverlayPanel panel;
        panel.present(c.animated);
        EXPECT_TRUE(panel.isVisible());
        EXPECT_DOUBLE_EQ(panel.windowOpacity(), c.fades ? 0.0 : 1.0);
        EXPECT_TRUE(waitUntil([&] { return panel.windowOpacity() == 1.0; }, afterFade));

        panel.dismiss(c.animated);
        EXPECT_EQ(panel.isVisible(), c.fades);
        EXPECT_EQ(panel.isFadingOut(), c.fades);
        EXPECT_TRUE(waitUntil([&] { return !panel.isVisible(); }, afterFade));
        EXPECT_FALSE(panel.isFadingOut());

        panel.dismiss(c.animated); // a second hide does nothing
        EXPECT_FALSE(panel.isVisible());
        panel.present(c.animated); // and the panel comes back
        EXPECT_TRUE(panel.isVisible());
    }
}

// A show that arrives while the sheet fades out must leave it on screen, not be undone by the fade's end.
TEST(OverlayPanel, PresentDuringFadeOutKeepsThePanel) {
    ScopedEnv motion("PELLAM_REDUCE_MOTION", std::nullopt);
    OverlayPanel panel;
    panel.present(false);
    panel.dismiss(true);
    ASSERT_TRUE(panel.isFadingOut());
    panel.present(true);
    EXPECT_FALSE(panel.isFadingOut());
    EXPECT_DOUBLE_EQ(panel.windowOpacity(), 1.0);

    spin(afterFade);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_DOUBLE_EQ(panel.windowOpacity(), 1.0);

    // The panel still fades out normally afterwards.
    panel.dismiss(true);
    EXPECT_TRUE(waitUntil([&] { return !panel.isVisible(); }, afterFade));
}

TEST(OverlayPanel, DismissDuringFadeInFadesOut) {
    ScopedEnv motion("PELLAM_REDUCE_MOTION", std::nullopt);
    OverlayPanel panel;
    panel.present(true);
    panel.dismiss(true);
    EXPECT_TRUE(panel.isFadingOut());
    spin(afterFade);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(panel.isFadingOut());
}

TEST(OverlayPanel, IsHiddenFromScreenReaders) {
    OverlayPanel panel;
    panel.present(false);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&panel);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::NoRole);
    EXPECT_TRUE(accessible->state().invisible);
    EXPECT_EQ(accessible->childCount(), 0);
    EXPECT_TRUE(accessible->text(QAccessible::Name).isEmpty());
}

TEST(OverlayPanel, GeometryConvertsAboutTheFirstScreen) {
    const double height = firstScreen().geometry().height();
    OverlayPanel panel;
    panel.setFrame({10, 20, 300, 200});
    EXPECT_EQ(panel.geometry(), QRect(10, int(height) - 220, 300, 200));
    // Fractions: the origin rounds, the size rounds up so no content is cut.
    panel.setFrame({10.4, 20.2, 300.5, 199.2});
    EXPECT_EQ(panel.geometry(), QRect(10, int(height) - 219, 301, 200));

    // The visible frame set as the panel's frame covers exactly the available area.
    QScreen& screen = firstScreen();
    panel.setFrame(OverlayPanel::visibleFrame(screen));
    EXPECT_EQ(panel.geometry(), screen.availableGeometry());

    QCursor::setPos(120, 45);
    EXPECT_EQ(OverlayPanel::mouseLocation(), (SheetPlacement::Point{120, height - 45}));
    EXPECT_EQ(OverlayPanel::screenWithPointer(), &screen);
}

TEST(OverlayPanel, DrawsItsContent) {
    OverlayPanel panel;
    panel.setFrame({0, 0, 40, 30});
    int paints = 0;
    panel.setContent([&paints](QPainter& painter) {
        ++paints;
        painter.fillRect(QRect(0, 0, 10, 10), Qt::red);
    });
    const QImage image = panel.grab().toImage();
    EXPECT_GE(paints, 1);
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::red));
}

} // namespace
} // namespace pellam
