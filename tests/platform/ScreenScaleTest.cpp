#include "platform/linux/ScreenScale.h"

#include <gtest/gtest.h>

namespace pellam::platform {
namespace {

using Point = ScreenScale::Point;
using Rect = ScreenScale::Rect;
using Space = ScreenScale::Space;

// One 1920x1080 screen at a ratio, as Qt lists it: logical geometry and device-pixel ratio.
ScreenScale single(double ratio) {
    return ScreenScale({{{0, 0, 1920 / ratio, 1080 / ratio}, ratio}});
}
// A 1920x1080 screen at 1x with a 3840x2160 one at 2x to its right.
ScreenScale plainThenDense() {
    return ScreenScale({{{0, 0, 1920, 1080}, 1}, {{1920, 0, 1920, 1080}, 2}});
}
// A 2880x1620 screen at 1.5x with a 1920x1080 one at 1x to its right: logically there is a gap between.
ScreenScale denseThenPlain() {
    return ScreenScale({{{0, 0, 1920, 1080}, 1.5}, {{2880, 0, 1920, 1080}, 1}});
}

void expectNear(Point actual, Point expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
}

TEST(ScreenScaleTest, PointsConvertWithTheScreenThatHoldsThem) {
    struct Case {
        const char* what;
        ScreenScale scale;
        Point device;
        Point logical;
        bool onScreen; // off every screen the way back may take another screen
    };
    const Case cases[] = {
        {"no screens", ScreenScale(), {1500, -20}, {1500, -20}, true},
        {"1x", single(1), {1500, 900}, {1500, 900}, true},
        {"1.5x", single(1.5), {1500, 900}, {1000, 600}, true},
        {"1.5x, last pixel", single(1.5), {1919, 1079}, {1919 / 1.5, 1079 / 1.5}, true},
        {"2x", single(2), {1500, 900}, {750, 450}, true},
        {"1x beside 2x, on the 1x screen", plainThenDense(), {1000, 500}, {1000, 500}, true},
        {"1x beside 2x, on the 2x screen", plainThenDense(), {2920, 1000}, {2420, 500}, true},
        {"1x beside 2x, first pixel of the 2x screen", plainThenDense(), {1920, 0}, {1920, 0}, true},
        {"1.5x beside 1x, on the 1.5x screen", denseThenPlain(), {2879, 150}, {2879 / 1.5, 100}, true},
        {"1.5x beside 1x, on the 1x screen", denseThenPlain(), {3000, 100}, {3000, 100}, true},
        {"left of every screen: the nearest, 1.5x", denseThenPlain(), {-150, 300}, {-100, 200}, false},
        {"right of every screen: the nearest, 1x", denseThenPlain(), {5000, 2000}, {5000, 2000}, false},
        {"below the 2x screen", plainThenDense(), {3000, 2400}, {2460, 1200}, false},
        {"above a single 2x screen", single(2), {-10, -40}, {-5, -20}, false},
    };
    for (const auto& c : cases) {
        expectNear(c.scale.toLogical(c.device), c.logical, c.what);
        if (c.onScreen) {
            expectNear(c.scale.toDevice(c.logical), c.device, std::string(c.what) + ", back");
        }
    }
}

TEST(ScreenScaleTest, ARectangleGoesWholeWithTheScreenThatHoldsItsCentre) {
    struct Case {
        const char* what;
        ScreenScale scale;
        Rect device;
        Rect logical;
    };
    const Case cases[] = {
        {"no screens", ScreenScale(), {10, 20, 300, 200}, {10, 20, 300, 200}},
        {"1.5x", single(1.5), {480, 240, 960, 600}, {320, 160, 640, 400}},
        {"2x", single(2), {480, 240, 960, 600}, {240, 120, 480, 300}},
        // Mostly on the 2x screen: its left edge lies on the 1x screen and still scales about the 2x origin.
        {"across two screens", plainThenDense(), {1800, 100, 600, 400}, {1860, 50, 300, 200}},
        {"centre on the 1x screen", plainThenDense(), {1500, 100, 600, 400}, {1500, 100, 600, 400}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.scale.toLogical(c.device), c.logical) << c.what;
    }
}

TEST(ScreenScaleTest, IdentityWhenNothingMoves) {
    EXPECT_TRUE(ScreenScale().isIdentity());
    EXPECT_TRUE(single(1).isIdentity());
    EXPECT_TRUE(ScreenScale({{{0, 0, 1920, 1080}, 1}, {{1920, 0, 1280, 1024}, 1}}).isIdentity());
    EXPECT_FALSE(single(1.5).isIdentity());
    EXPECT_FALSE(plainThenDense().isIdentity());
}

// A GTK window (scale 1) as X has it and as its toolkit reports it: with the window manager's frame.
const Rect gtkWindow{1279, 675, 640, 400};
const Rect gtkReported{1278, 655, 642, 425};
// A Qt 6 window at 1.5x: X has 960x600, the toolkit reports the same window in logical pixels.
const Rect qtWindow{479, 247, 960, 600};
const Rect qtReported{319, 165, 640, 400};

TEST(ScreenScaleTest, AnApplicationsSpaceComesFromItsWindowSizes) {
    struct Case {
        const char* what;
        ScreenScale scale;
        std::vector<Rect> reported;
        std::vector<Rect> device;
        std::optional<Space> space;
    };
    const Case cases[] = {
        {"device pixels with a frame", single(1.5), {gtkReported}, {gtkWindow}, Space::device},
        {"logical pixels", single(1.5), {qtReported}, {qtWindow}, Space::logical},
        {"logical pixels at 2x", single(2), {{240, 120, 480, 300}}, {{480, 240, 960, 600}}, Space::logical},
        {"device pixels at 2x", single(2), {{480, 220, 962, 625}}, {{480, 240, 960, 600}}, Space::device},
        {"several windows in another order",
         single(1.5),
         {{0, 0, 200, 100}, qtReported},
         {qtWindow, {50, 50, 300, 150}},
         Space::logical},
        {"hidden frames report nothing", single(1.5), {{0, 0, 0, 0}, qtReported}, {qtWindow}, Space::logical},
        // On the 1x screen both readings agree; the window on the 2x screen decides.
        {"one window per screen",
         plainThenDense(),
         {{100, 100, 800, 600}, {2100, 100, 500, 300}},
         {{100, 100, 800, 600}, {2280, 200, 1000, 600}},
         Space::logical},
        {"only a window at 1x",
         plainThenDense(),
         {{100, 80, 802, 625}},
         {{100, 100, 800, 600}},
         std::nullopt},
        {"all screens at 1x", single(1), {gtkReported}, {gtkWindow}, std::nullopt},
        {"no screens", ScreenScale(), {qtReported}, {qtWindow}, std::nullopt},
        {"no window on the X server", single(1.5), {qtReported}, {}, std::nullopt},
        {"no frame on the bus", single(1.5), {}, {qtWindow}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.scale.spaceOf(c.reported, c.device), c.space) << c.what;
    }
}

} // namespace
} // namespace pellam::platform
