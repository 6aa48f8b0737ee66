#pragma once

#include <filesystem>

namespace pellam {

// Whether the program runs as an installed copy: its executable lies in a "bin" folder beside
// "share/pellam" with the English translations, the layout `cmake --install` makes. A program started
// from a build tree does not check for updates by itself.
class InstallLocation {
public:
    static bool contains(const std::filesystem::path& executable);
    // For the running process.
    static bool runningInstalled();
};

} // namespace pellam
