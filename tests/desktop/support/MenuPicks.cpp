#include "MenuPicks.h"

#include <chrono>
#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include "MenuBarTitles.h"
#include "WaitFor.h"
#include "Xdotool.h"

namespace pellam::test {

using namespace std::chrono_literals;

std::string moveTo(platform::AXPoint point) {
    return "mousemove " + std::to_string(std::lround(point.x)) + " " + std::to_string(std::lround(point.y));
}

std::optional<AXElement> MenuPicks::menuTitle(const std::string& menu) const {
    for (const auto& title : menuBarTitles(AXElement::application(*accessibility_, application_, 2.0f))) {
        if (title.title() == menu) {
            return title;
        }
    }
    return std::nullopt;
}

std::optional<platform::AXPoint> MenuPicks::itemSpot(const AXElement& title, const std::string& item) const {
    std::optional<platform::AXPoint> spot;
    waitFor(
        [&] {
            const auto menus = title.children();
            if (menus.empty()) {
                return false;
            }
            for (const auto& candidate : menus.front().children()) {
                if (candidate.title() == item) {
                    return (spot = centre(candidate)).has_value();
                }
            }
            return false;
        },
        5s);
    return spot;
}

void MenuPicks::slowPick(const std::string& menu, const std::string& item) const {
    const auto title = menuTitle(menu);
    ASSERT_TRUE(title) << menu;
    const auto titleSpot = centre(*title);
    ASSERT_TRUE(titleSpot) << menu;
    xdotool(moveTo(*titleSpot) + " click 1");
    std::this_thread::sleep_for(500ms);
    const auto spot = itemSpot(*title, item);
    ASSERT_TRUE(spot) << "no " << item << " in the open " << menu << " menu";
    // The pause lets the toolkit mark the item under the pointer, as a hand on a mouse does.
    xdotool(moveTo(*spot) + " sleep 0.4 click 1");
    std::this_thread::sleep_for(400ms);
}

} // namespace pellam::test
