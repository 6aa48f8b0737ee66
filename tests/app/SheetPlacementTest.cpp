#include "presentation/SheetPlacement.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/PointerPlacementCase.h"

namespace pellam {
namespace {

using Point = SheetPlacement::Point;
using Rect = SheetPlacement::Rect;
using test::PointerPlacementCase;

// Away from the origin on both axes, so a formula that forgets minX or minY shows.
const Rect frame{100, 40, 1000, 800}; // x 100...1100, y 40...840

std::string describe(const Point& p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

TEST(SheetPlacement, CenterSitsSixPercentAboveTheMiddle) {
    EXPECT_EQ(SheetPlacement::centerOrigin(400, 300, frame), (Point{400, 338}));
    // No clamping: a sheet wider than the frame overhangs both sides equally.
    EXPECT_EQ(SheetPlacement::centerOrigin(1200, 300, frame), (Point{0, 338}));
}

TEST(SheetPlacement, NearPointer) {
    const PointerPlacementCase cases[] = {
        {"right of and below the pointer", 400, 300, {300, 600}, {324, 276}},
        {"near the right edge: flips left", 400, 300, {900, 600}, {476, 276}},
        {"near the bottom: flips above", 400, 300, {300, 200}, {324, 224}},
        {"flipped above past the top: pinned below it", 400, 600, {300, 300}, {324, 220}},
        {"taller than the frame: top 20 below the frame's top", 400, 900, {300, 500}, {324, -80}},
        {"both sides too narrow: left side clamped to the inset", 900, 300, {600, 600}, {120, 276}},
    };
    PointerPlacementCase::expectAll(&SheetPlacement::nearPointerOrigin, frame, cases);
}

TEST(SheetPlacement, FollowWindow) {
    struct Case {
        const char* name;
        double width, height;
        std::optional<Rect> window;
        Point expected;
    };
    const Case cases[] = {
        {"no window: centre of the frame", 400, 300, std::nullopt, {400, 338}},
        {"centred on the window, raised 6% of its height", 400, 300, Rect{300, 200, 600, 500}, {400, 330}},
        {"window off the right edge: clamped inside", 400, 300, Rect{900, 200, 800, 500}, {680, 330}},
        {"window off the bottom left: clamped inside", 400, 300, Rect{-500, -400, 600, 500}, {120, 60}},
        {"sheet larger than the frame: the lower bounds win", 1200, 900, Rect{300, 200, 600, 500}, {120, 60}},
    };
    for (const auto& c : cases) {
        const Point origin = SheetPlacement::followWindowOrigin(c.width, c.height, frame, c.window);
        EXPECT_EQ(origin, c.expected) << c.name << ": " << describe(origin);
    }
}

TEST(SheetPlacement, FromTopLeftFlipsAboutTheFirstScreen) {
    EXPECT_EQ(SheetPlacement::fromTopLeft(10, 20, 300, 200, 1080), (Rect{10, 860, 300, 200}));
    // A window touching the top of the screen ends at the top in bottom-left terms too.
    EXPECT_EQ(SheetPlacement::fromTopLeft(0, 0, 640, 480, 1080), (Rect{0, 600, 640, 480}));
    // Without screens the height is 0 and the frame lies below the origin.
    EXPECT_EQ(SheetPlacement::fromTopLeft(5, 10, 20, 30, 0), (Rect{5, -40, 20, 30}));
}

} // namespace
} // namespace pellam
