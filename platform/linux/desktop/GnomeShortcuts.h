#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ShippedShortcuts.h"
#include "platform/linux/desktop/GSettingsValues.h"

namespace pellam::platform {

// GNOME's own keyboard shortcuts as GNOME Settings' keyboard shortcuts panel shows them: the sections of
// the keybinding lists its window manager, shell and settings daemon install, with each binding's keys
// from the desktop's settings, then the user's custom shortcuts.
class GnomeShortcuts {
public:
    struct Locations {
        // Folders of keybinding lists, in the order they are read; a file name found in one hides the
        // files of that name in those after it.
        std::vector<std::filesystem::path> keybindingFolders;
        // Folders of gettext catalogs (<folder>/<language>/LC_MESSAGES/<domain>.mo), best first.
        std::vector<std::filesystem::path> localeFolders;
        // The folder of the user's settings database (dconf's); empty when there is none.
        std::filesystem::path settingsFolder;
    };

    GnomeShortcuts(Locations locations, GSettingsValues values);
    // The locations of the session's environment: $XDG_DATA_DIRS (else /usr/local/share and /usr/share)
    // for the lists and catalogs, $XDG_CONFIG_HOME (else ~/.config) for the settings database.
    static Locations environmentLocations();
    // The session's lists, catalogs, installed schemas and settings.
    static GnomeShortcuts fromEnvironment();

    // The panel's sections in its order (by title, custom shortcuts last), each binding's title in the first
    // of `languages` (gettext names, best first) its list's domain is translated into. Bindings without a
    // key Pellam can show are left out, and so are sections left empty.
    std::vector<ShippedShortcuts::Group> read(const std::vector<std::string>& languages) const;
    // The folders of the lists and of the user's settings database.
    std::vector<std::filesystem::path> sources() const;

private:
    Locations locations_;
    GSettingsValues values_;
};

} // namespace pellam::platform
