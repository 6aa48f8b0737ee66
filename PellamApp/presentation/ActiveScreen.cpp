#include "ActiveScreen.h"

#include <algorithm>

namespace pellam {

namespace {

double overlap(double start, double end, double otherStart, double otherEnd) {
    return std::max(0.0, std::min(end, otherEnd) - std::max(start, otherStart));
}

} // namespace

std::optional<std::size_t> ActiveScreen::choose(const std::vector<Screen>& screens, std::size_t primary,
                                                const std::optional<platform::WindowFrame>& window,
                                                const std::optional<SheetPlacement::Point>& pointer) {
    if (screens.empty()) {
        return std::nullopt;
    }
    if (window) {
        // Compared in device pixels, where screens of different ratios neither overlap nor leave gaps.
        std::optional<std::size_t> best;
        double bestArea = 0;
        for (std::size_t i = 0; i < screens.size(); ++i) {
            const auto& g = screens[i].geometry;
            const double area =
                overlap(window->x, window->x + window->width, g.x, g.x + g.width * screens[i].ratio) *
                overlap(window->y, window->y + window->height, g.y, g.y + g.height * screens[i].ratio);
            // The first of equal parts wins, so a window straddling two screens evenly stays put.
            if (area > bestArea) {
                best = i;
                bestArea = area;
            }
        }
        if (best) {
            return best;
        }
    }
    if (pointer) {
        const auto found = std::find_if(screens.begin(), screens.end(),
                                        [&](const Screen& screen) { return holds(screen, *pointer); });
        if (found != screens.end()) {
            return static_cast<std::size_t>(found - screens.begin());
        }
    }
    return primary < screens.size() ? primary : 0;
}

bool ActiveScreen::holds(const Screen& screen, SheetPlacement::Point point) {
    const auto& g = screen.geometry;
    return point.x >= g.minX() && point.x < g.maxX() && point.y >= g.minY() && point.y < g.maxY();
}

} // namespace pellam
