#include "platform/linux/JournaldLogSink.h"

#include <gtest/gtest.h>

namespace pellam::platform {
namespace {

TEST(JournaldLogSinkTest, WithoutAJournalWritesTheLineToStandardError) {
    JournaldLogSink sink("/nonexistent/journal/socket", false);
    EXPECT_FALSE(sink.isEnabled(LogLevel::debug));
    EXPECT_TRUE(sink.isEnabled(LogLevel::info));
    EXPECT_TRUE(sink.isEnabled(LogLevel::error));
    EXPECT_TRUE(JournaldLogSink("/nonexistent/journal/socket", true).isEnabled(LogLevel::debug));

    testing::internal::CaptureStderr();
    sink.write(LogLevel::info, "org.pellam.Pellam", "pellam", "event tap started");
    sink.write(LogLevel::error, "org.pellam.Pellam", "pellam", "100% %s %n failed");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "pellam[info] event tap started\npellam[error] 100% %s %n failed\n");
}

} // namespace
} // namespace pellam::platform
