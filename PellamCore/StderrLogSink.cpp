#include "StderrLogSink.h"

#include <cstdlib>
#include <iostream>
#include <string>

namespace pellam {

namespace {

std::string_view levelName(platform::LogLevel level) {
    switch (level) {
    case platform::LogLevel::debug:
        return "debug";
    case platform::LogLevel::info:
        return "info";
    case platform::LogLevel::error:
        return "error";
    }
    return "info";
}

} // namespace

StderrLogSink::StderrLogSink() : debugEnabled_(std::getenv("PELLAM_DEBUG") != nullptr) {}

bool StderrLogSink::isEnabled(platform::LogLevel level) const {
    return level != platform::LogLevel::debug || debugEnabled_;
}

void StderrLogSink::write(platform::LogLevel level, std::string_view, std::string_view,
                          std::string_view message) {
    std::string line = "pellam[";
    line += levelName(level);
    line += "] ";
    line += message;
    line += '\n';
    std::lock_guard lock(mutex_);
    std::cerr << line << std::flush;
}

} // namespace pellam
