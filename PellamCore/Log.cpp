#include "Log.h"

#include "StderrLogSink.h"

#include <mutex>

namespace pellam::Log {

namespace {

// The one logger, made on first use. Writers copy the pointer under the lock and write outside it,
// so a sink being replaced stays alive until its last line is written.
struct Logger {
    std::mutex mutex;
    std::shared_ptr<platform::LogSink> sink = std::make_shared<StderrLogSink>();

    std::shared_ptr<platform::LogSink> current() {
        std::lock_guard lock(mutex);
        return sink;
    }
};

Logger& logger() {
    static Logger instance;
    return instance;
}

void emit(platform::LogLevel level, std::string_view message) {
    const auto sink = logger().current();
    if (sink->isEnabled(level)) {
        sink->write(level, subsystem, category, message);
    }
}

} // namespace

void debug(std::string_view message) {
    emit(platform::LogLevel::debug, message);
}
void info(std::string_view message) {
    emit(platform::LogLevel::info, message);
}
void error(std::string_view message) {
    emit(platform::LogLevel::error, message);
}

void setSink(std::unique_ptr<platform::LogSink> sink) {
    std::shared_ptr<platform::LogSink> next = std::move(sink);
    if (!next) {
        next = std::make_shared<StderrLogSink>();
    }
    Logger& l = logger();
    std::lock_guard lock(l.mutex);
    l.sink = std::move(next);
}

} // namespace pellam::Log
