#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pellam::platform {

// The keyboard shortcuts an application lists in a window of its own instead of a menu bar (GTK's
// shortcuts window, built into the program), with each key in the form menu items carry theirs.
class ShippedShortcuts {
public:
    struct Shortcut {
        bool operator==(const Shortcut&) const = default;
        std::string title;
        std::optional<std::string> character;   // a printable key, as a menu item's command character
        std::optional<std::int64_t> virtualKey; // a named key's virtual key code
        std::int64_t modifiers = 0;             // the accessibility modifier mask
    };
    struct Group {
        bool operator==(const Group&) const = default;
        std::string title;
        std::vector<Shortcut> shortcuts;
    };

    virtual ~ShippedShortcuts() = default;

    // The groups of the application's shortcuts window, their titles in the first of `languages` the
    // application is translated into, else as the program has them; empty when it has none.
    virtual std::vector<Group> read(std::int32_t pid, const std::vector<std::string>& languages) = 0;
    // What the groups depend on beyond the program's own executable and `languages`: the build its files
    // name, the language pack it would take ("20250101120000 de"). Empty when nothing does. What was read
    // before is read again when this changes.
    virtual std::string contentVersion(std::int32_t /*pid*/, const std::vector<std::string>& /*languages*/) {
        return {};
    }
};

} // namespace pellam::platform
