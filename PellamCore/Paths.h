#pragma once

#include <filesystem>

// Where the program keeps its files: $XDG_DATA_HOME/Pellam, else ~/.local/share/Pellam.
// Nothing is created here; the users of a path create what they need.
namespace pellam::Paths {

// Empty when neither XDG_DATA_HOME nor HOME names an absolute folder, so writers fail rather than
// write into the current directory.
std::filesystem::path support();
std::filesystem::path usage();
std::filesystem::path indexCache();

} // namespace pellam::Paths
