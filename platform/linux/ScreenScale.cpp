#include "ScreenScale.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QGuiApplication>
#include <QScreen>

namespace pellam::platform {

namespace {

using Point = ScreenScale::Point;
using Rect = ScreenScale::Rect;
using Screen = ScreenScale::Screen;

// Below this many pixels of difference a pair of windows does not tell device from logical pixels.
constexpr double telling = 8;

double ratioOf(const Screen& screen) {
    return screen.ratio > 0 ? screen.ratio : 1;
}

Rect deviceRect(const Screen& screen) {
    const double ratio = ratioOf(screen);
    return {screen.logical.x, screen.logical.y, screen.logical.width * ratio, screen.logical.height * ratio};
}

bool holds(const Rect& rect, Point point) {
    return point.x >= rect.x && point.y >= rect.y && point.x < rect.x + rect.width &&
           point.y < rect.y + rect.height;
}

double squaredDistance(const Rect& rect, Point point) {
    const double dx = std::max({rect.x - point.x, 0.0, point.x - (rect.x + rect.width)});
    const double dy = std::max({rect.y - point.y, 0.0, point.y - (rect.y + rect.height)});
    return dx * dx + dy * dy;
}

double sizeDifference(const Rect& a, const Rect& b) {
    return std::abs(a.width - b.width) + std::abs(a.height - b.height);
}

} // namespace

ScreenScale::ScreenScale(std::vector<Screen> screens) : screens_(std::move(screens)) {}

ScreenScale ScreenScale::ofScreens() {
    std::vector<Screen> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect logical = screen->geometry();
        screens.push_back(
            {{double(logical.x()), double(logical.y()), double(logical.width()), double(logical.height())},
             screen->devicePixelRatio()});
    }
    return ScreenScale(std::move(screens));
}

const Screen* ScreenScale::screenAt(Point point, bool device) const {
    const Screen* nearest = nullptr;
    double nearestDistance = std::numeric_limits<double>::infinity();
    for (const Screen& screen : screens_) {
        const Rect rect = device ? deviceRect(screen) : screen.logical;
        if (holds(rect, point)) {
            return &screen;
        }
        if (const double distance = squaredDistance(rect, point); distance < nearestDistance) {
            nearest = &screen;
            nearestDistance = distance;
        }
    }
    return nearest;
}

Point ScreenScale::toLogical(Point device) const {
    const Screen* screen = screenAt(device, true);
    if (!screen) {
        return device;
    }
    const double ratio = ratioOf(*screen);
    const Point origin{screen->logical.x, screen->logical.y};
    return {(device.x - origin.x) / ratio + origin.x, (device.y - origin.y) / ratio + origin.y};
}

Point ScreenScale::toDevice(Point logical) const {
    const Screen* screen = screenAt(logical, false);
    if (!screen) {
        return logical;
    }
    const double ratio = ratioOf(*screen);
    const Point origin{screen->logical.x, screen->logical.y};
    return {(logical.x - origin.x) * ratio + origin.x, (logical.y - origin.y) * ratio + origin.y};
}

Rect ScreenScale::toLogical(Rect device) const {
    const Screen* screen = screenAt({device.x + device.width / 2, device.y + device.height / 2}, true);
    if (!screen) {
        return device;
    }
    const double ratio = ratioOf(*screen);
    const Point origin{screen->logical.x, screen->logical.y};
    return {(device.x - origin.x) / ratio + origin.x, (device.y - origin.y) / ratio + origin.y,
            device.width / ratio, device.height / ratio};
}

bool ScreenScale::isIdentity() const {
    return std::all_of(screens_.begin(), screens_.end(),
                       [](const Screen& screen) { return ratioOf(screen) == 1; });
}

std::optional<ScreenScale::Space> ScreenScale::spaceOf(const std::vector<Rect>& reported,
                                                       const std::vector<Rect>& device) const {
    if (isIdentity()) {
        return std::nullopt;
    }
    // Of the pairs that tell the spaces apart, the closest under either reading is taken to be one window;
    // a window on a screen at ratio 1 reads the same either way and tells nothing.
    double closest = std::numeric_limits<double>::infinity();
    std::optional<Space> space;
    for (const Rect& window : device) {
        if (window.width <= 0 || window.height <= 0) {
            continue;
        }
        const Rect logical = toLogical(window);
        for (const Rect& extents : reported) {
            if (extents.width <= 0 || extents.height <= 0) {
                continue;
            }
            const double asDevice = sizeDifference(extents, window);
            const double asLogical = sizeDifference(extents, logical);
            if (std::abs(asDevice - asLogical) < telling || std::min(asDevice, asLogical) >= closest) {
                continue;
            }
            closest = std::min(asDevice, asLogical);
            space = asDevice < asLogical ? Space::device : Space::logical;
        }
    }
    return space;
}

} // namespace pellam::platform
