#include "platform/linux/UdevInputDevices.h"

#include "platform/linux/EvdevInputSource.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <filesystem>

namespace pellam::platform {
namespace {

// The machine's own devices, whatever it has (a CI machine has none): each found is opened and handed to
// the source or counted as denied, never both, and a second scan opens nothing twice.
TEST(UdevInputDevices, OpensTheMachinesInputDevicesOnceEach) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    auto keymap = XkbKeymap::compile({"us", "", ""});
    ASSERT_TRUE(keymap);
    EvdevInputSource source(std::move(*keymap));

    int eventNodes = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/input", error)) {
        eventNodes += entry.path().filename().string().starts_with("event") ? 1 : 0;
    }
    {
        UdevInputDevices devices(source);
        const auto first = devices.start();
        EXPECT_LE(first.opened + first.denied, eventNodes);
        EXPECT_EQ(source.deviceCount(), static_cast<std::size_t>(first.opened));
        EXPECT_EQ(devices.start().opened, first.opened);
        EXPECT_EQ(source.deviceCount(), static_cast<std::size_t>(first.opened)) << "opened twice";
    }
    EXPECT_EQ(source.deviceCount(), 0u) << "the devices go with their finder";
}

} // namespace
} // namespace pellam::platform
