#include "platform/linux/AtspiWorkspace.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace pellam::platform {
namespace {

// No accessibility bus to reach: every answer is empty at once, and nothing waits for a bus to appear.
TEST(AtspiWorkspaceConnectionTest, WithoutTheBusThereIsNothing) {
    test::ScopedEnv address("AT_SPI_BUS_ADDRESS", "unix:path=/nonexistent/pellam-accessibility-bus");
    AtspiWorkspace workspace;
    EXPECT_EQ(workspace.frontmostApplication(), std::nullopt);
    EXPECT_TRUE(workspace.runningApplications().empty());
    EXPECT_EQ(workspace.observeActivations([](std::int32_t) {}), nullptr);
    EXPECT_FALSE(workspace.listening());
    // A process that is not on the bus is still described from what the system tells of it.
    const auto self = workspace.application(::getpid());
    ASSERT_TRUE(self);
    EXPECT_FALSE(self->regular);
    EXPECT_FALSE(self->bundleVersion.empty());
}

} // namespace
} // namespace pellam::platform
