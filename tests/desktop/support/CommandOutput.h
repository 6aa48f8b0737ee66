#pragma once

#include <optional>
#include <string>

namespace pellam::test {

// What a shell command printed on stdout, and its exit status (128 + n when signal n ended it).
struct CommandOutput {
    int status = -1;
    std::string output;
};

// Runs a command through /bin/sh and waits for it; nothing when it cannot be started.
std::optional<CommandOutput> runCommand(const std::string& command);

} // namespace pellam::test
