#include "support/InputDeviceFifo.h"

#include <fcntl.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace pellam::test {

InputDeviceFifo::InputDeviceFifo(std::filesystem::path path) : path_(std::move(path)) {
    if (::mkfifo(path_.c_str(), 0600) == 0) {
        fd_ = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    }
}

InputDeviceFifo::~InputDeviceFifo() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

bool InputDeviceFifo::key(int code, bool down) {
    timeval now{};
    ::gettimeofday(&now, nullptr);
    const input_event report[2] = {
        {now, EV_KEY, static_cast<__u16>(code), down ? 1 : 0},
        {now, EV_SYN, SYN_REPORT, 0},
    };
    return ::write(fd_, report, sizeof report) == static_cast<ssize_t>(sizeof report);
}

} // namespace pellam::test
