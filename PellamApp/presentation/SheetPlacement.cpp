#include "SheetPlacement.h"

#include <algorithm>

namespace pellam {

namespace {

constexpr double inset = 20;           // the closest a sheet comes to the visible frame's edges
constexpr double pointerGap = 24;      // between the pointer and the sheet
constexpr double raiseFraction = 0.06; // sheets sit a little above centre, where the eye expects them

} // namespace

SheetPlacement::Point SheetPlacement::centerOrigin(double width, double height, const Rect& frame) {
    return {frame.minX() + (frame.width - width) * 0.5,
            frame.minY() + (frame.height - height) * 0.5 + frame.height * raiseFraction};
}

SheetPlacement::Point SheetPlacement::nearPointerOrigin(double width, double height, const Rect& frame,
                                                        Point pointer) {
    double x = pointer.x + pointerGap;
    if (frame.maxX() - inset < x + width) {
        x = pointer.x - width - pointerGap;
    }
    if (x < frame.minX() + inset) {
        x = frame.minX() + inset;
    }
    double y = pointer.y - height - pointerGap;
    if (y < frame.minY() + inset) {
        y = pointer.y + pointerGap;
    }
    if (y + height > frame.maxY() - inset) {
        y = frame.maxY() - height - inset;
    }
    return {x, y};
}

SheetPlacement::Point SheetPlacement::followWindowOrigin(double width, double height, const Rect& frame,
                                                         const std::optional<Rect>& window) {
    if (!window) {
        return centerOrigin(width, height, frame);
    }
    // std::clamp is not used: when the sheet is larger than the frame the lower bound must win.
    const double x =
        std::max(frame.minX() + inset, std::min(frame.maxX() - width - inset, window->midX() - width * 0.5));
    const double y = std::max(frame.minY() + inset,
                              std::min(frame.maxY() - height - inset,
                                       window->midY() - height * 0.5 + window->height * raiseFraction));
    return {x, y};
}

SheetPlacement::Rect SheetPlacement::fromTopLeft(double x, double y, double width, double height,
                                                 double firstScreenHeight) {
    return {x, firstScreenHeight - y - height, width, height};
}

} // namespace pellam
