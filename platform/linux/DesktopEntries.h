#pragma once

#include "DesktopEntry.h"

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

    explicit DesktopEntries(std::vector<std::filesystem::path> directories = dataDirectories());

    // The entry of a program by its window class and instance (StartupWMClass, case-insensitive), else by
    // the file name of its executable or its instance name (the program Exec starts). Entries of earlier
    // data directories hide those of later ones with the same id.
    std::optional<DesktopEntry> match(const std::string& windowClass, const std::string& windowInstance,
                                      const std::string& executable);

private:
    void refresh();

    std::vector<std::filesystem::path> folders_;
    std::vector<std::filesystem::file_time_type> stamps_;
    std::vector<DesktopEntry> entries_;
    bool loaded_ = false;
};

} // namespace pellam::platform
