#pragma once

#include "platform/LogSink.h"

#include <mutex>

namespace pellam {

// Writes each message as one line "pellam[level] message" to standard error. Debug lines are
// written only when asked for (PELLAM_DEBUG set, for the default constructor).
class StderrLogSink : public platform::LogSink {
public:
    StderrLogSink();
    explicit StderrLogSink(bool debugEnabled) : debugEnabled_(debugEnabled) {}

    bool isEnabled(platform::LogLevel level) const override;
    void write(platform::LogLevel level, std::string_view subsystem, std::string_view category,
               std::string_view message) override;

private:
    bool debugEnabled_;
    std::mutex mutex_; // keeps lines from several threads whole
};

} // namespace pellam
