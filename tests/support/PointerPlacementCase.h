#pragma once

#include <functional>
#include <span>

#include "presentation/SheetPlacement.h"

namespace pellam::test {

// A panel of a size placed beside the pointer inside a screen's frame, and the origin it should get.
struct PointerPlacementCase {
    using Point = SheetPlacement::Point;
    using Rect = SheetPlacement::Rect;
    // The placement under test: an origin from the panel's size, the frame and the pointer.
    using Place = std::function<Point(double width, double height, const Rect& frame, Point pointer)>;

    // Expects every case's origin from `place`, naming the case and the origin it got on a failure.
    static void expectAll(const Place& place, const Rect& frame, std::span<const PointerPlacementCase> cases);

    const char* name;
    double width, height;
    Point pointer;
    Point expected;
};

} // namespace pellam::test
