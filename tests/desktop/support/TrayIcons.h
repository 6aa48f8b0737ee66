#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace pellam::test {

// The windows of a process docked in the virtual desktop's tray host (trayer): the host re-parents a
// tray icon's window into its own, so they are the program's windows somewhere below the host's.
std::vector<std::string> dockedWindows(pid_t pid);

} // namespace pellam::test
