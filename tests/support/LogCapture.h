#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Log.h"

namespace pellam::test {

// Keeps every line logged, from any thread, while it lives; the default sink is back afterwards.
class LogCapture {
public:
    LogCapture() { Log::setSink(std::make_unique<Sink>(lines_)); }
    ~LogCapture() { Log::setSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard lock(lines_->mutex);
        return lines_->all;
    }

private:
    struct Lines {
        std::mutex mutex;
        std::vector<std::string> all;
    };
    class Sink : public platform::LogSink {
    public:
        explicit Sink(std::shared_ptr<Lines> lines) : lines_(std::move(lines)) {}
        bool isEnabled(platform::LogLevel) const override { return true; }
        void write(platform::LogLevel, std::string_view, std::string_view,
                   std::string_view message) override {
            std::lock_guard lock(lines_->mutex);
            lines_->all.emplace_back(message);
        }

    private:
        std::shared_ptr<Lines> lines_;
    };

    std::shared_ptr<Lines> lines_ = std::make_shared<Lines>();
};

} // namespace pellam::test
