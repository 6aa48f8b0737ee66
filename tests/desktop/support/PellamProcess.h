#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "WindowGeometry.h"

namespace pellam::test {

// The pellam program running as a child of the test, with its settings and data in folders of the
// test's own (XDG_CONFIG_HOME, XDG_DATA_HOME under `home`). What it logs goes to a file the test reads.
// The destructor ends it (SIGTERM, then SIGKILL) and reaps it.
class PellamProcess {
public:
    // `settings` are written to its settings file first ("triggerMode" = "doubleTap", ...).
    static std::optional<PellamProcess> launch(const std::filesystem::path& home,
                                               const std::map<std::string, std::string>& settings = {},
                                               const std::vector<std::string>& arguments = {});

    PellamProcess(PellamProcess&& other) noexcept;
    PellamProcess& operator=(PellamProcess&& other) noexcept;
    PellamProcess(const PellamProcess&) = delete;
    PellamProcess& operator=(const PellamProcess&) = delete;
    ~PellamProcess();

    pid_t pid() const { return pid_; }
    // Everything logged so far.
    std::string log() const;
    // Waits until the log holds the text; false on time-out or when the program ended.
    bool waitForLog(const std::string& text,
                    std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    // Sends a signal and waits for the end; the exit status, or 128 + n when signal n ended it, or
    // nothing when it did not end in time.
    std::optional<int> terminate(int signal, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    bool running() const;
    // The X id of its sheet when shown: a mapped window of the program larger than a tray icon.
    std::optional<std::string> visibleSheet() const;
    // Its toast when shown: a mapped window of the program the size of a toast (its tray icon is smaller,
    // its sheet larger).
    std::optional<WindowGeometry> visibleToast() const;

private:
    PellamProcess(pid_t pid, std::filesystem::path logFile) : pid_(pid), logFile_(std::move(logFile)) {}
    pid_t pid_ = -1;
    std::filesystem::path logFile_;
};

} // namespace pellam::test
