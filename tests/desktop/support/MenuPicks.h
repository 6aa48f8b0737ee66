#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "AXElement.h"
#include "platform/Accessibility.h"

namespace pellam::test {

// "mousemove X Y", for xdotool.
std::string moveTo(platform::AXPoint point);

// Menu picks made on an application's menu bar the way a user makes them, with xdotool.
class MenuPicks {
public:
    MenuPicks(platform::Accessibility& accessibility, pid_t application)
        : accessibility_(&accessibility), application_(application) {}

    // The title of a top-level menu, as the application's menu bar has it now.
    std::optional<AXElement> menuTitle(const std::string& menu) const;
    // Where the item is while its menu is open; waits a few seconds for it.
    std::optional<platform::AXPoint> itemSpot(const AXElement& title, const std::string& item) const;
    // A pick as a user new to the menu makes it: a click on the title, a look at the menu, a click on the
    // item. The pointer stays on the item. Fails the test when the menu or the item is not there.
    void slowPick(const std::string& menu, const std::string& item) const;

private:
    platform::Accessibility* accessibility_;
    pid_t application_;
};

} // namespace pellam::test
