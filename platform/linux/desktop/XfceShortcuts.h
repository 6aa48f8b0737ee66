#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ShippedShortcuts.h"
#include "platform/linux/desktop/XfconfChannel.h"

namespace pellam::platform {

// Xfce's keyboard shortcuts from the xfce4-keyboard-shortcuts channel: the window manager's, as its
// settings dialog lists them, then the application shortcuts of the keyboard settings, by command.
class XfceShortcuts {
public:
    struct Locations {
        // The channel's files, best first: the user's, then those of the system's configuration folders.
        std::vector<std::filesystem::path> channelFiles;
        // Folders of gettext catalogs (<folder>/<language>/LC_MESSAGES/<domain>.mo), best first.
        std::vector<std::filesystem::path> localeFolders;
    };

    explicit XfceShortcuts(Locations locations);
    // The channel in $XDG_CONFIG_HOME (else ~/.config), then in each of $XDG_CONFIG_DIRS (else
    // /etc/xdg); catalogs in the "locale" folder of each data folder.
    static Locations environmentLocations();
    static XfceShortcuts fromEnvironment();

    // Two groups, "Window Manager" and "Application Shortcuts", titled and with the window manager's
    // actions named in the first of `languages` (gettext names, best first) Xfce is translated into.
    // Keys Pellam cannot show are left out, and so are groups left empty.
    std::vector<ShippedShortcuts::Group> read(const std::vector<std::string>& languages) const;
    // The same for a channel already merged.
    std::vector<ShippedShortcuts::Group> groups(const XfconfChannel& channel,
                                                const std::vector<std::string>& languages) const;
    // The channel's files.
    std::vector<std::filesystem::path> sources() const;

private:
    Locations locations_;
};

} // namespace pellam::platform
