#pragma once

#include <filesystem>

namespace pellam::test {

// A named pipe that speaks the kernel's input-event records: pellam reads it as its only input device
// (PELLAM_INPUT_DEVICES) in sessions where the test machine has no keyboard or mouse to read. Kept open
// for reading and writing, so writes never block and pellam never sees its end.
class InputDeviceFifo {
public:
    explicit InputDeviceFifo(std::filesystem::path path);
    ~InputDeviceFifo();
    InputDeviceFifo(const InputDeviceFifo&) = delete;
    InputDeviceFifo& operator=(const InputDeviceFifo&) = delete;

    bool ok() const { return fd_ >= 0; }
    const std::filesystem::path& path() const { return path_; }

    // A key (a kernel key code such as KEY_CAPSLOCK, or BTN_LEFT) going down or up, as one report.
    bool key(int code, bool down);

private:
    std::filesystem::path path_;
    int fd_ = -1;
};

} // namespace pellam::test
