#include "Log.h"

#include "StderrLogSink.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace pellam {
namespace {

using platform::LogLevel;

struct Line {
    LogLevel level;
    std::string subsystem, category, message;
    bool operator==(const Line&) const = default;
};

// Lines from every sink made on it, in the order written.
struct Recorder {
    std::mutex mutex;
    std::vector<Line> lines;
};

class RecordingSink : public platform::LogSink {
public:
    RecordingSink(Recorder& recorder, bool debugEnabled) : recorder_(recorder), debugEnabled_(debugEnabled) {}
    bool isEnabled(LogLevel level) const override { return level != LogLevel::debug || debugEnabled_; }
    void write(LogLevel level, std::string_view subsystem, std::string_view category,
               std::string_view message) override {
        std::lock_guard lock(recorder_.mutex);
        recorder_.lines.push_back(
            {level, std::string(subsystem), std::string(category), std::string(message)});
    }

private:
    Recorder& recorder_;
    bool debugEnabled_;
};

class LogTest : public testing::Test {
protected:
    ~LogTest() override { Log::setSink(nullptr); }
};

TEST_F(LogTest, SendsEachLevelWithSubsystemAndCategory) {
    Recorder recorder;
    Log::setSink(std::make_unique<RecordingSink>(recorder, true));
    Log::debug("d");
    Log::info("i");
    Log::error("e");
    EXPECT_EQ(recorder.lines, (std::vector<Line>{{LogLevel::debug, "org.pellam.Pellam", "pellam", "d"},
                                                 {LogLevel::info, "org.pellam.Pellam", "pellam", "i"},
                                                 {LogLevel::error, "org.pellam.Pellam", "pellam", "e"}}));
}

TEST_F(LogTest, WritesNothingForADisabledLevel) {
    Recorder recorder;
    Log::setSink(std::make_unique<RecordingSink>(recorder, false));
    Log::debug("hidden");
    Log::info("shown");
    ASSERT_EQ(recorder.lines.size(), 1u);
    EXPECT_EQ(recorder.lines[0].message, "shown");
}

TEST_F(LogTest, DefaultsToOneLineOnStandardErrorWithoutDebug) {
    test::ScopedEnv noDebug("PELLAM_DEBUG", std::nullopt);
    Log::setSink(nullptr);
    testing::internal::CaptureStderr();
    Log::debug("hidden");
    Log::info("usage saved");
    Log::error("cannot write usage.json: 50% done");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "pellam[info] usage saved\npellam[error] cannot write usage.json: 50% done\n");

    EXPECT_FALSE(StderrLogSink().isEnabled(LogLevel::debug));
    test::ScopedEnv debug("PELLAM_DEBUG", "1");
    EXPECT_TRUE(StderrLogSink().isEnabled(LogLevel::debug));
}

TEST_F(LogTest, ReplacingTheSinkWhileOthersLogLosesNoLine) {
    Recorder recorder;
    Log::setSink(std::make_unique<RecordingSink>(recorder, false));
    constexpr int writers = 3, linesEach = 500;
    std::atomic<int> finished = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < writers; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < linesEach; ++i) {
                Log::info("tick");
            }
            ++finished;
        });
    }
    while (finished < writers) {
        Log::setSink(std::make_unique<RecordingSink>(recorder, false));
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(recorder.lines.size(), std::size_t{writers * linesEach});
}

} // namespace
} // namespace pellam
