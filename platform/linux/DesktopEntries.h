#pragma once

#include "DesktopEntry.h"
#include "platform/Workspace.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pellam::platform {

// The desktop entries of the installed applications, read from the applications folders of the data
// directories and read again when one of those folders changes.
class DesktopEntries {
public:
    // $XDG_DATA_HOME (else ~/.local/share), then $XDG_DATA_DIRS (else /usr/local/share:/usr/share).
    static std::vector<std::filesystem::path> dataDirectories();

    // The locales the desktop shows names in, best first, as GLib picks them: every entry of LANGUAGE (a
    // colon list) when it is set, else the messages locale (LC_ALL, else LC_MESSAGES, else LANG).
    static std::vector<std::string> nameLocales();

    explicit DesktopEntries(std::vector<std::filesystem::path> directories = dataDirectories());

    // What a running application tells of itself. Each member has an initializer, so that callers name only
    // what they know.
    struct Identity {
        // Desktop ids its windows name (_GTK_APPLICATION_ID, _KDE_NET_WM_DESKTOP_FILE); ".desktop" may
        // follow.
        std::vector<std::string> desktopIDs{};
        std::string windowClass{}; // WM_CLASS of the window that describes it
        std::string windowInstance{};
        std::string executable{}; // the file name of its executable
    };

    // The application's entry, found as the desktop finds it: an entry whose id its windows name, else one
    // whose StartupWMClass is the window class or instance, else one whose id (or the last part of a
    // reverse-DNS id) is the class or instance, else one whose Exec starts the executable or the instance.
    // Window classes compare case-insensitively; the ids windows name and the programs compare exactly.
    // Within a rule, entries shown in menus and started without options come first, so a program's
    // settings dialog or helper does not name it.
    // Entries of earlier data directories hide those of later ones with the same id.
    std::optional<DesktopEntry> match(const Identity& identity);

    // The running process as the desktop shows it: its entry's id, name in the user's language and icon,
    // else `fallbackID` for id and name. The executable is read from the process; the program's build
    // identity is its version.
    RunningApplication describe(std::int32_t pid, Identity identity, const std::string& fallbackID,
                                bool regular);

private:
    void refresh();

    std::vector<std::filesystem::path> folders_;
    std::vector<std::filesystem::file_time_type> stamps_;
    std::vector<DesktopEntry> entries_;
    bool loaded_ = false;
};

} // namespace pellam::platform
