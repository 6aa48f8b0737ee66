#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace pellam::platform {

// What /proc tells about a running process.
class ProcessInfo {
public:
    static bool exists(std::int32_t pid);
    // The program file the process runs; absent when the process is gone or not ours to inspect.
    static std::optional<std::filesystem::path> executable(std::int32_t pid);
    // "<modification time in seconds>-<size in bytes>" of that program file: it changes when the program
    // is upgraded. Empty when unknown.
    static std::string buildIdentity(std::int32_t pid);
};

} // namespace pellam::platform
