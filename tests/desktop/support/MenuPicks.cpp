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
            // Asked afresh each time: a read of the menu bar from before the menu opened knows none of the
            // items Gecko puts on the bus as it opens.
            const auto current = menuTitle(title.title().value_or(""));
            const auto menus = (current ? *current : title).children();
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
    // The pointer comes in steps and pauses, as a hand on a mouse moves it, so that the toolkit marks the
    // item under it: Gecko takes a pointer that jumps onto an item of a menu just opened as no hover at all.
    std::string approach;
    for (const double step : {24.0, 16.0, 8.0}) {
        approach += moveTo({spot->x - step, spot->y}) + " sleep 0.1 ";
    }
    xdotool(approach + moveTo(*spot) + " sleep 0.4 click 1");
    std::this_thread::sleep_for(400ms);
}

} // namespace pellam::test
