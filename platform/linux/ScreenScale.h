#pragma once

#include <optional>
#include <vector>

namespace pellam::platform {

// The X server, and most applications on the accessibility bus, place things in device pixels; the program's
// windows, its pointer position and everything above the platform layer use Qt's logical pixels. This
// converts between the two screen by screen, as Qt does: a screen's top-left corner is the same point in
// both spaces and the rest of the screen scales about it by the screen's device-pixel ratio. Without screens
// it converts nothing.
class ScreenScale {
public:
    struct Point {
        double x = 0;
        double y = 0;
        bool operator==(const Point&) const = default;
    };
    struct Rect {
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;
        bool operator==(const Rect&) const = default;
    };
    struct Screen {
        Rect logical;
        double ratio = 1; // device pixels per logical pixel
        bool operator==(const Screen&) const = default;
    };
    // What an application's own coordinates are: device pixels (GTK, Qt 5) or the same logical pixels as
    // ours (Qt 6, which scales itself by the same settings).
    enum class Space { device, logical };

    ScreenScale() = default;
    explicit ScreenScale(std::vector<Screen> screens);
    // Qt's screens as they are now. GUI thread only, with the application object alive.
    static ScreenScale ofScreens();

    // A point goes with the screen that holds it, else with the nearest one.
    Point toLogical(Point device) const;
    Point toDevice(Point logical) const;
    // A rectangle goes whole with the screen that holds its centre, so that position and size agree.
    Rect toLogical(Rect device) const;
    // True when nothing moves: no screens, or every one at ratio 1.
    bool isIdentity() const;

    // The space an application reports its windows in, from the extents it reports for them and the
    // device rectangles the X server has for the same windows (in any order). Sizes decide: a window
    // manager's frame adds little to a window's size, a ratio of 1.5 or 2 adds a third or a half. Nothing
    // when the two spaces do not differ here or no pair of windows tells them apart.
    std::optional<Space> spaceOf(const std::vector<Rect>& reported, const std::vector<Rect>& device) const;

    const std::vector<Screen>& screens() const { return screens_; }
    bool operator==(const ScreenScale&) const = default;

private:
    const Screen* screenAt(Point point, bool device) const;

    std::vector<Screen> screens_;
};

} // namespace pellam::platform
