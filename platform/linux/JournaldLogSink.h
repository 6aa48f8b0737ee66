#pragma once

#include "platform/LogSink.h"

#include <filesystem>

namespace pellam::platform {

// Sends each message to the systemd journal with the subsystem and category as fields. Where the
// journal is absent (no socket at construction, or a send that fails) the line goes to standard error
// instead, as "pellam[level] message". Debug lines are sent only when PELLAM_DEBUG is set.
class JournaldLogSink : public LogSink {
public:
    static constexpr const char* journalSocket = "/run/systemd/journal/socket";

    JournaldLogSink();
    JournaldLogSink(const std::filesystem::path& socket, bool debugEnabled);

    bool isEnabled(LogLevel level) const override;
    void write(LogLevel level, std::string_view subsystem, std::string_view category,
               std::string_view message) override;

private:
    bool journalPresent_;
    bool debugEnabled_;
};

} // namespace pellam::platform
