#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace pellam::test {

// Starts a program as a child of the test that dies with the thread that started it: standard input
// from /dev/null, standard output (and error, when `error` is not -1) onto the given descriptors, the
// signal mask cleared, and the environment `environment` when given (else the test's own). The pid,
// or -1 when it could not be started.
pid_t spawnChild(const std::vector<std::string>& arguments, int output, int error = -1,
                 const std::optional<std::vector<std::string>>& environment = std::nullopt);

// Reads a child's output from `fd` until the line "ready <pid>", the end of the output or the deadline;
// true when the line came.
bool awaitReady(int fd, pid_t pid, std::chrono::steady_clock::time_point deadline);

} // namespace pellam::test
