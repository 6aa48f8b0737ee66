#pragma once

#include <optional>

namespace pellam {

// The origin of a sheet on screen. All geometry here is in global points with the origin at the bottom
// left of the primary screen, y growing upwards; the panel converts at the toolkit boundary.
class SheetPlacement {
public:
    struct Point {
        bool operator==(const Point&) const = default;
        double x = 0;
        double y = 0;
    };
    struct Rect {
        bool operator==(const Rect&) const = default;
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;
        double minX() const { return x; }
        double maxX() const { return x + width; }
        double minY() const { return y; }
        double maxY() const { return y + height; }
        double midX() const { return x + width * 0.5; }
        double midY() const { return y + height * 0.5; }
    };

    static Point centerOrigin(double width, double height, const Rect& frame);
    static Point nearPointerOrigin(double width, double height, const Rect& frame, Point pointer);
    // Over the window (centre formula when there is none), kept 20 points inside the frame.
    static Point followWindowOrigin(double width, double height, const Rect& frame,
                                    const std::optional<Rect>& window);
    // An accessibility frame (top-left origin) in global bottom-left coordinates, given the height of
    // the first screen.
    static Rect fromTopLeft(double x, double y, double width, double height, double firstScreenHeight);
};

} // namespace pellam
