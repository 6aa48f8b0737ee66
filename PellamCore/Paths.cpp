#include "Paths.h"

#include <cstdlib>

namespace pellam::Paths {

namespace {

// Relative values are ignored, as the XDG base directory rules ask.
std::filesystem::path absoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) {
        return {};
    }
    std::filesystem::path path(value);
    return path.is_absolute() ? path : std::filesystem::path();
}

} // namespace

std::filesystem::path support() {
    if (auto data = absoluteFromEnvironment("XDG_DATA_HOME"); !data.empty()) {
        return data / "Pellam";
    }
    if (auto home = absoluteFromEnvironment("HOME"); !home.empty()) {
        return home / ".local" / "share" / "Pellam";
    }
    return {};
}

std::filesystem::path usage() {
    auto folder = support();
    return folder.empty() ? folder : folder / "usage.json";
}

std::filesystem::path indexCache() {
    auto folder = support();
    return folder.empty() ? folder : folder / "indexes";
}

} // namespace pellam::Paths
