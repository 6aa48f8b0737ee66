#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ShippedShortcuts.h"

namespace pellam::platform {

// KDE Plasma's global shortcuts as System Settings' Shortcuts page shows them: one group per component
// (KWin, Plasma, the power manager, each application with shortcuts of its own), with the keys KDE's
// global shortcuts daemon keeps in kglobalshortcutsrc, and for applications and services the keys their
// desktop entries ask for where the user has set none.
class KdeShortcuts {
public:
    struct Locations {
        std::filesystem::path configFile; // kglobalshortcutsrc
        // Data folders, best first: desktop entries of applications are in their "applications" folders,
        // those of services with global shortcuts in their "kglobalaccel" folders.
        std::vector<std::filesystem::path> dataDirectories;
    };

    explicit KdeShortcuts(Locations locations);
    // $XDG_CONFIG_HOME (else ~/.config) for the configuration, $XDG_DATA_HOME and $XDG_DATA_DIRS (else
    // ~/.local/share, /usr/local/share and /usr/share) for the desktop entries.
    static Locations environmentLocations();
    static KdeShortcuts fromEnvironment();

    // The groups as the Shortcuts page orders them: applications, then commands, then the system's
    // services, each by name, and the shortcuts of a group by title. Applications are named in the first
    // of `languages` (gettext names, best first) their entries have a name in; what the file names was
    // named by each program when it last told the daemon. Keys Pellam cannot show, sequences of several
    // keys and disabled shortcuts are left out, and so are groups left empty.
    std::vector<ShippedShortcuts::Group> read(const std::vector<std::string>& languages) const;
    // The same for the text of a kglobalshortcutsrc.
    std::vector<ShippedShortcuts::Group> parse(std::string_view text,
                                               const std::vector<std::string>& languages) const;
    // The configuration file and the folders of desktop entries.
    std::vector<std::filesystem::path> sources() const;

private:
    Locations locations_;
};

} // namespace pellam::platform
