#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pellam::test {

// A real application of the desktop (from Debian) running as a child of the test, with a home of the
// test's own (HOME and the XDG folders below `home`), so it neither reads nor writes the user's files;
// what it prints goes to output.log there.
// It dies with the thread that launched it; the destructor ends it and reaps it.
class DesktopApp {
public:
    // Starts the program (an absolute path and its arguments) with extra "NAME=value" variables.
    static std::optional<DesktopApp> launch(const std::vector<std::string>& arguments,
                                            const std::filesystem::path& home,
                                            const std::vector<std::string>& environment = {});

    DesktopApp(DesktopApp&& other) noexcept;
    DesktopApp& operator=(DesktopApp&& other) noexcept;
    DesktopApp(const DesktopApp&) = delete;
    DesktopApp& operator=(const DesktopApp&) = delete;
    ~DesktopApp();

    pid_t pid() const { return pid_; }
    // Empty while it runs; otherwise how it ended ("exited with 1", "killed by signal 11").
    std::string ended();
    // Ends it now (SIGTERM, then SIGKILL after five seconds) and reaps it.
    void stop();

private:
    explicit DesktopApp(pid_t pid) : pid_(pid) {}
    pid_t pid_ = -1;
    std::optional<int> status_;
};

} // namespace pellam::test
