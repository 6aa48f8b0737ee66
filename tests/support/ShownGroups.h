#pragma once

#include <optional>
#include <string>
#include <vector>

#include "KeyCombo.h"
#include "platform/ShippedShortcuts.h"

namespace pellam::test {

// "Title ⌃⌥←" for each shortcut of the groups, as the sheet writes its keys, each group's title in brackets
// before its shortcuts; "?" for a key that cannot be shown.
inline std::vector<std::string> shownGroups(const std::vector<platform::ShippedShortcuts::Group>& groups) {
    std::vector<std::string> out;
    for (const auto& group : groups) {
        out.push_back("[" + group.title + "]");
        for (const auto& shortcut : group.shortcuts) {
            const auto combo =
                KeyCombo::make(shortcut.character, shortcut.virtualKey, std::nullopt, shortcut.modifiers);
            out.push_back(shortcut.title + " " + (combo ? combo->display() : "?"));
        }
    }
    return out;
}

} // namespace pellam::test
