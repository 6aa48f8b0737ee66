#include "ProcessInfo.h"

#include <sys/stat.h>

#include <string_view>
#include <system_error>

namespace pellam::platform {
namespace {

std::string procPath(std::int32_t pid, const char* leaf) {
    return "/proc/" + std::to_string(pid) + "/" + leaf;
}

} // namespace

bool ProcessInfo::exists(std::int32_t pid) {
    std::error_code error;
    return pid > 0 && std::filesystem::exists(procPath(pid, ""), error);
}

std::optional<std::filesystem::path> ProcessInfo::executable(std::int32_t pid) {
    if (pid <= 0) {
        return std::nullopt;
    }
    std::error_code error;
    auto target = std::filesystem::read_symlink(procPath(pid, "exe"), error);
    if (error) {
        return std::nullopt;
    }
    // A program replaced on disk while running reads as "/usr/bin/editor (deleted)".
    constexpr std::string_view deleted = " (deleted)";
    auto text = target.string();
    if (text.ends_with(deleted)) {
        text.erase(text.size() - deleted.size());
    }
    return std::filesystem::path(text);
}

std::string ProcessInfo::buildIdentity(std::int32_t pid) {
    if (pid <= 0) {
        return {};
    }
    // stat follows the link to the file the process was started from, even once it was replaced.
    struct stat info {};
    if (::stat(procPath(pid, "exe").c_str(), &info) != 0) {
        return {};
    }
    return std::to_string(info.st_mtim.tv_sec) + "-" + std::to_string(info.st_size);
}

} // namespace pellam::platform
