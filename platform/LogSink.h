#pragma once

#include <string_view>

namespace pellam::platform {

enum class LogLevel { debug, info, error };

// Where diagnostic lines go: the desktop's log service, or standard error.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual bool isEnabled(LogLevel level) const = 0;
    virtual void write(LogLevel level, std::string_view subsystem, std::string_view category,
                       std::string_view message) = 0;
};

} // namespace pellam::platform
