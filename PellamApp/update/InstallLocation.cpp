#include "InstallLocation.h"

#include <system_error>

namespace pellam {

bool InstallLocation::contains(const std::filesystem::path& executable) {
    const auto folder = executable.parent_path();
    if (folder.filename() != "bin") {
        return false;
    }
    std::error_code error;
    return std::filesystem::is_directory(folder.parent_path() / "share" / "pellam" / "en.lproj", error);
}

bool InstallLocation::runningInstalled() {
    std::error_code error;
    const auto executable = std::filesystem::canonical("/proc/self/exe", error);
    return !error && contains(executable);
}

} // namespace pellam
