#pragma once

#include "platform/linux/input/InputRecord.h"
#include "platform/linux/input/RecordStream.h"

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pellam::platform {

// The input helper (pellam-input) running for this program: started with the devices to read (none: all
// of them), its records read from a pipe, and stopped when this goes (its input closed, then, if it does
// not end at once, killed).
class InputHelperProcess {
public:
    // Absent, with the reason in `error`, when the program cannot be started.
    static std::optional<InputHelperProcess> start(const std::filesystem::path& program,
                                                   const std::vector<std::filesystem::path>& devices,
                                                   std::string* error = nullptr);
    ~InputHelperProcess();
    InputHelperProcess(InputHelperProcess&& other) noexcept;
    InputHelperProcess& operator=(InputHelperProcess&& other) noexcept;
    InputHelperProcess(const InputHelperProcess&) = delete;
    InputHelperProcess& operator=(const InputHelperProcess&) = delete;

    pid_t pid() const { return pid_; }
    // The helper's records, non-blocking.
    RecordStream<InputRecord>& records() { return records_; }

    // Waits at most `limit` for the helper's first record, what its scan found; the records read with it
    // are kept in `more`. Absent when the helper ends or says nothing in time.
    std::optional<InputRecord> awaitScan(std::chrono::milliseconds limit, std::vector<InputRecord>& more);

    // How long the helper has to end once asked, before it is killed.
    static constexpr std::chrono::milliseconds stopGrace{500};

private:
    InputHelperProcess(pid_t pid, int control, int output) : pid_(pid), control_(control), records_(output) {}
    void stop();

    pid_t pid_ = -1;
    int control_ = -1; // the helper's standard input: closing it stops the helper
    RecordStream<InputRecord> records_;
};

} // namespace pellam::platform
