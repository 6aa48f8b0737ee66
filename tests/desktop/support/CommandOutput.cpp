#include "support/CommandOutput.h"

#include <sys/wait.h>

#include <cstdio>

namespace pellam::test {

std::optional<CommandOutput> runCommand(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "re");
    if (pipe == nullptr) {
        return std::nullopt;
    }
    CommandOutput result;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        result.output.append(buffer, n);
    }
    const int status = ::pclose(pipe);
    if (status == -1) {
        return std::nullopt;
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

} // namespace pellam::test
