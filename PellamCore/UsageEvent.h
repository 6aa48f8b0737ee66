#pragma once

#include <string>

#include "Date.h"

namespace pellam {

// One mouse pick of a menu command that has a shortcut.
struct UsageEvent {
    bool operator==(const UsageEvent&) const = default;

    std::string bundleID;
    std::string command;  // the command's matching key
    std::string title;    // the item's title as shown
    std::string shortcut; // the combo's display text, such as ⇧⌘S
    double elapsed = 0;   // seconds the pick took
    Date at;
};

} // namespace pellam

template <> struct std::hash<pellam::UsageEvent> {
    std::size_t operator()(const pellam::UsageEvent& event) const noexcept;
};
