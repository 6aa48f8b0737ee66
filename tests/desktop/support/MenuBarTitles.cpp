#include "support/MenuBarTitles.h"

namespace pellam::test {

std::vector<AXElement> menuBarTitles(const AXElement& application) {
    const auto bar = application.element("AXMenuBar");
    return bar ? bar->children() : std::vector<AXElement>{};
}

std::optional<platform::AXPoint> centre(const AXElement& element) {
    const auto position = element.point("AXPosition");
    const auto size = element.size("AXSize");
    if (!position || !size || size->width <= 0 || size->height <= 0) {
        return std::nullopt;
    }
    return platform::AXPoint{position->x + size->width / 2, position->y + size->height / 2};
}

} // namespace pellam::test
