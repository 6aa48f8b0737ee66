#include "platform/linux/EvdevInputSource.h"
#include "platform/linux/EvdevGlobalInput.h"
#include "platform/linux/UdevInputDevices.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

namespace pellam::platform {
namespace {

void send(int fd, std::uint16_t code, std::int32_t value) {
    input_event event{};
    event.type = EV_KEY;
    event.code = code;
    event.value = value;
    ASSERT_EQ(::write(fd, &event, sizeof event), static_cast<ssize_t>(sizeof event));
}

bool runUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return done();
}

// An input source under a US keymap, with the event loop its devices are read on.
class InputDevicesTest : public testing::Test {
protected:
    static EvdevInputSource makeSource() {
        auto keymap = XkbKeymap::compile({"us", "", ""});
        EXPECT_TRUE(keymap);
        return EvdevInputSource(std::move(*keymap));
    }

    int argc = 1;
    char name[5] = "test";
    char* argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
    EvdevInputSource source = makeSource();
};

// Devices as a session has them: one there from the start, one plugged in while a key is held on the
// first, and both going away (one unplugged with Ctrl down).
TEST_F(InputDevicesTest, ReadsDevicesAsTheyComeAndLetsGoOfWhatAVanishedOneHeld) {
    std::vector<InputEvent> seen;
    const auto flagsSeen = [&] {
        std::vector<std::uint64_t> flags;
        for (const auto& event : seen) {
            flags.push_back(event.flags);
        }
        return flags;
    };

    int first[2], second[2];
    ASSERT_EQ(::pipe2(first, O_NONBLOCK | O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(second, O_NONBLOCK | O_CLOEXEC), 0);
    source.addDevice(1, EvdevStream(first[0]));
    // Waiting before the start: read once started, in order.
    send(first[1], KEY_LEFTSHIFT, 1);
    ASSERT_TRUE(source.start([&](const InputEvent& event) { seen.push_back(event); }));
    ASSERT_TRUE(runUntil([&] { return seen.size() == 1; }));

    source.addDevice(2, EvdevStream(second[0]));
    send(second[1], KEY_LEFTCTRL, 1);
    ASSERT_TRUE(runUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen[1].flags, ModifierFlag::shift | ModifierFlag::control);

    // The second keyboard is unplugged with Ctrl down: its end lets Ctrl go.
    ::close(second[1]);
    ASSERT_TRUE(runUntil([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen[2].flags, ModifierFlag::shift);
    EXPECT_EQ(source.deviceCount(), 1u);

    // Stopped, nothing is delivered; removed, the first one's Shift is let go without a handler to hear it.
    source.stop();
    send(first[1], KEY_LEFTSHIFT, 0);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(flagsSeen(),
              (std::vector<std::uint64_t>{ModifierFlag::shift, ModifierFlag::shift | ModifierFlag::control,
                                          ModifierFlag::shift}));
    source.removeDevice(1);
    EXPECT_EQ(source.deviceCount(), 0u);
    ::close(first[1]);
}

// The machine's own devices, whatever it has (a CI machine has none): each found is opened and handed to
// the source or counted as denied, never both, and a second scan opens nothing twice.
TEST_F(InputDevicesTest, UdevOpensTheMachinesInputDevicesOnceEach) {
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

// Devices named by the user (or a test): a pipe that speaks their records is read like one, and its
// writer may come and go without ending it; a name that is not there opens nothing and withholds nothing.
TEST_F(InputDevicesTest, ReadsTheDevicesItIsGivenInsteadOfSearching) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("pellam-input-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto pipe = folder / "keyboard";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    {
        auto keymap = XkbKeymap::compile({"us", "", ""});
        ASSERT_TRUE(keymap);
        EvdevGlobalInput input(std::move(*keymap), {folder / "missing", pipe});
        std::vector<InputEvent> seen;
        ASSERT_TRUE(input.start([&](const InputEvent& event) { seen.push_back(event); }));
        EXPECT_TRUE(input.hasAccess());

        for (int writer = 0; writer < 2; ++writer) {
            const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            send(fd, KEY_LEFTCTRL, writer == 0 ? 1 : 0);
            ::close(fd);
            ASSERT_TRUE(runUntil([&] { return seen.size() == static_cast<std::size_t>(writer + 1); }));
        }
        EXPECT_EQ(seen[0].flags, ModifierFlag::control);
        EXPECT_EQ(seen[1].flags, 0u);
    }
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace pellam::platform
