#pragma once

// Timing reads of what a program ships (a shortcuts window, a menu bar's files): one read in this process,
// or the first read of a fresh process of the benchmark itself (run again with --read-once PID LANGUAGE).

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "BenchChild.h"
#include "platform/ShippedShortcuts.h"

namespace pellam::bench {

// What one read gave: its time (the reading thread's processor time beside it), its size and the first
// group's title.
struct ShippedRead {
    double seconds = 0;
    double cpuSeconds = 0;
    std::size_t groups = 0;
    std::size_t shortcuts = 0;
    std::string firstTitle;
};

// The calling thread's processor time so far, user and system, to the microsecond.
inline double threadCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

inline ShippedRead timedRead(platform::ShippedShortcuts& reader, pid_t pid, const std::string& language) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const double cpuStart = threadCpuSeconds();
    const auto groups = reader.read(pid, {language});
    ShippedRead read{std::chrono::duration<double>(Clock::now() - start).count(),
                     threadCpuSeconds() - cpuStart, groups.size(), 0, ""};
    for (const auto& group : groups)
        read.shortcuts += group.shortcuts.size();
    if (!groups.empty())
        read.firstTitle = groups.front().title;
    return read;
}

// The child's side of a first read: one reader made here, one read, the figures on one line.
template <class Reader> int readOnce(pid_t pid, const std::string& language) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const double cpuStart = threadCpuSeconds();
    Reader reader;
    auto read = timedRead(reader, pid, language);
    read.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    read.cpuSeconds = threadCpuSeconds() - cpuStart;
    std::printf("%.9f %.9f %zu %zu %s\n", read.seconds, read.cpuSeconds, read.groups, read.shortcuts,
                read.firstTitle.c_str());
    return read.groups > 0 ? 0 : 1;
}

// A first read in a fresh process of this program.
inline std::optional<ShippedRead> readInFreshProcess(pid_t pid, const std::string& language) {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::nullopt;
    Child child({self.string(), "--read-once", std::to_string(pid), language}, true);
    const std::string reply = child.ask("");
    ShippedRead read;
    int consumed = 0;
    if (std::sscanf(reply.c_str(), "%lf %lf %zu %zu %n", &read.seconds, &read.cpuSeconds, &read.groups,
                    &read.shortcuts, &consumed) != 4 ||
        read.groups == 0)
        return std::nullopt;
    read.firstTitle = reply.substr(static_cast<std::size_t>(consumed));
    while (!read.firstTitle.empty() && read.firstTitle.back() == '\n')
        read.firstTitle.pop_back();
    return read;
}

} // namespace pellam::bench
