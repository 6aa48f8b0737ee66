#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/ShippedShortcuts.h"

namespace pellam::platform {

// The keyboard shortcuts of the desktop itself (its window manager, shell and settings daemon), as the
// desktop keeps them in its own settings, each key in the form menu items carry theirs.
class DesktopShortcuts {
public:
    struct Bindings {
        bool operator==(const Bindings&) const = default;
        std::string desktop; // the desktop's name: "GNOME", "Plasma", "Sway"
        // The groups its settings show, titled as they title them, in their order; a binding with
        // several keys is listed once under each.
        std::vector<ShippedShortcuts::Group> groups;
    };

    virtual ~DesktopShortcuts() = default;

    // The bindings of the session's desktop, their titles in the first of `languages` (gettext names,
    // best first) the desktop is translated into; absent when the session runs no desktop that can be read.
    virtual std::optional<Bindings> read(const std::vector<std::string>& languages) = 0;
    // Changes whenever what read() gives may have changed: a file or setting it came from, the desktop
    // running. Cheap enough to ask before every sheet.
    virtual std::string contentVersion() = 0;
    // The files and folders the bindings come from: a change to any calls for reading them again (for a
    // folder, a file added, replaced or removed in it).
    virtual std::vector<std::filesystem::path> sources() = 0;
};

} // namespace pellam::platform
