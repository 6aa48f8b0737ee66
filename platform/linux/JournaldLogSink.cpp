#include "JournaldLogSink.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <systemd/sd-journal.h>

namespace pellam::platform {

namespace {

int syslogPriority(LogLevel level) {
    switch (level) {
    case LogLevel::debug:
        return 7;
    case LogLevel::info:
        return 6;
    case LogLevel::error:
        return 3;
    }
    return 6;
}

const char* levelName(LogLevel level) {
    switch (level) {
    case LogLevel::debug:
        return "debug";
    case LogLevel::info:
        return "info";
    case LogLevel::error:
        return "error";
    }
    return "info";
}

// Field values go through "%.*s", which takes an int length.
int printfLength(std::string_view text) {
    return static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX));
}

void writeToStderr(LogLevel level, std::string_view message) {
    std::string line = "pellam[";
    line += levelName(level);
    line += "] ";
    line += message;
    line += '\n';
    // One write per line keeps lines from several threads whole (stdio locks the stream per call).
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace

JournaldLogSink::JournaldLogSink() : JournaldLogSink(journalSocket, std::getenv("PELLAM_DEBUG") != nullptr) {}

JournaldLogSink::JournaldLogSink(const std::filesystem::path& socket, bool debugEnabled)
    : debugEnabled_(debugEnabled) {
    std::error_code error;
    journalPresent_ = std::filesystem::exists(socket, error);
}

bool JournaldLogSink::isEnabled(LogLevel level) const {
    return level != LogLevel::debug || debugEnabled_;
}

void JournaldLogSink::write(LogLevel level, std::string_view subsystem, std::string_view category,
                            std::string_view message) {
    if (journalPresent_) {
        const int result = sd_journal_send("MESSAGE=%.*s", printfLength(message), message.data(),
                                           "PRIORITY=%d", syslogPriority(level), "SYSLOG_IDENTIFIER=pellam",
                                           "SUBSYSTEM=%.*s", printfLength(subsystem), subsystem.data(),
                                           "CATEGORY=%.*s", printfLength(category), category.data(), nullptr);
        if (result >= 0) {
            return;
        }
    }
    writeToStderr(level, message);
}

} // namespace pellam::platform
