// The input helper (pellam-input) as Pellam runs it: recorded device streams through a pipe, its filtered
// records read back, and the Wayland input source that decodes them.
#include "platform/linux/EvdevGlobalInput.h"
#include "platform/linux/InputHelperProcess.h"
#include "platform/linux/input/InputFilter.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace pellam::platform {
namespace {

using namespace std::chrono_literals;

const std::filesystem::path helper = PELLAM_INPUT_HELPER_PROGRAM;

input_event keyEvent(std::uint16_t code, std::int32_t value) {
    input_event event{};
    event.type = EV_KEY;
    event.code = code;
    event.value = value;
    return event;
}

void write(int fd, const std::vector<input_event>& events) {
    const auto bytes = static_cast<ssize_t>(events.size() * sizeof(input_event));
    ASSERT_EQ(::write(fd, events.data(), static_cast<std::size_t>(bytes)), bytes);
}

// A scratch folder with named pipes that speak the devices' records, kept open for writing.
class Devices {
public:
    Devices()
        : folder_(std::filesystem::temp_directory_path() / ("pellam-input-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    ~Devices() {
        for (const auto& [path, fd] : writers_) {
            ::close(fd);
        }
        std::filesystem::remove_all(folder_);
    }

    std::filesystem::path pipe(const std::string& name) {
        const auto path = folder_ / name;
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        // Read and write, so that opening does not wait for a reader.
        writers_[path] = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        return path;
    }
    int writer(const std::filesystem::path& path) { return writers_.at(path); }
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    std::map<std::filesystem::path, int> writers_;
};

// Reads the helper's records until `count` have come or five seconds have passed.
std::vector<InputRecord> awaitRecords(InputHelperProcess& process, std::size_t count) {
    std::vector<InputRecord> records;
    QElapsedTimer clock;
    clock.start();
    while (records.size() < count && clock.elapsed() < 5000) {
        pollfd wait{process.records().fd(), POLLIN, 0};
        ::poll(&wait, 1, 100);
        const auto read = process.records().readAvailable();
        records.insert(records.end(), read.records.begin(), read.records.end());
        if (read.ended) {
            break;
        }
    }
    return records;
}

// A US keyboard typing: the kernel's code of each character, and whether it takes Shift.
struct Typed {
    std::uint16_t code;
    bool shift;
};

Typed typed(char c) {
    static const std::string letters = "abcdefghijklmnopqrstuvwxyz";
    static const std::uint16_t letterCodes[] = {KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I,
                                                KEY_J, KEY_K, KEY_L, KEY_M, KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R,
                                                KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z};
    static const std::string digits = "1234567890";
    static const std::string shiftedDigits = "!@#$%^&*()";
    static const std::uint16_t digitCodes[] = {KEY_1, KEY_2, KEY_3, KEY_4, KEY_5,
                                               KEY_6, KEY_7, KEY_8, KEY_9, KEY_0};
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (const auto at = letters.find(lower); at != std::string::npos) {
        return {letterCodes[at], lower != c};
    }
    if (const auto at = digits.find(c); at != std::string::npos) {
        return {digitCodes[at], false};
    }
    if (const auto at = shiftedDigits.find(c); at != std::string::npos) {
        return {digitCodes[at], true};
    }
    switch (c) {
    case ',':
        return {KEY_COMMA, false};
    case '.':
        return {KEY_DOT, false};
    case '?':
        return {KEY_SLASH, true};
    default:
        return {KEY_SPACE, false};
    }
}

// A recorded stream and, for each key press in it, whether the helper may name that key.
struct Session {
    std::vector<input_event> events;
    std::vector<std::pair<std::uint16_t, bool>> presses; // key, may be named

    void type(const std::string& text) {
        for (const char c : text) {
            const auto [code, shift] = typed(c);
            if (shift) {
                stroke(KEY_LEFTSHIFT, true, true);
            }
            stroke(code, false, false);
            if (shift) {
                stroke(KEY_LEFTSHIFT, true, false);
            }
        }
    }
    // Modifiers held, a key struck, the modifiers let go.
    void chord(const std::vector<std::uint16_t>& modifiers, std::uint16_t code) {
        for (const auto modifier : modifiers) {
            stroke(modifier, true, true);
        }
        stroke(code, true, false);
        for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) {
            stroke(*it, true, false);
        }
    }
    // Down and up, or for a modifier one of the two.
    void stroke(std::uint16_t code, bool named, bool down) {
        if (!isModifier(code)) {
            events.push_back(keyEvent(code, 1));
            events.push_back(keyEvent(code, 2)); // held long enough to repeat
            events.push_back(keyEvent(code, 0));
            presses.emplace_back(code, named);
            return;
        }
        events.push_back(keyEvent(code, down ? 1 : 0));
        if (down) {
            presses.emplace_back(code, true);
        }
    }
    static bool isModifier(std::uint16_t code) {
        return code == KEY_LEFTSHIFT || code == KEY_LEFTCTRL || code == KEY_LEFTALT || code == KEY_LEFTMETA ||
               code == KEY_RIGHTALT;
    }
};

TEST(InputHelper, NamesNoKeyOfWhatIsTypedAndEveryKeyOfAShortcut) {
    Session session;
    session.type("Hello, World 2026! The quick brown fox jumps over 13 lazy dogs.");
    // A password field's worth.
    session.type("Tr0ub4dor&3 correct?HORSE");
    session.chord({KEY_LEFTCTRL}, KEY_S);
    session.chord({KEY_LEFTCTRL, KEY_LEFTSHIFT}, KEY_T);
    session.chord({KEY_LEFTALT}, KEY_F4);
    session.chord({KEY_LEFTMETA}, KEY_A);
    // AltGr types (@ on a German layout).
    session.stroke(KEY_RIGHTALT, true, true);
    session.stroke(KEY_Q, false, false);
    session.stroke(KEY_RIGHTALT, true, false);
    for (const auto code : {KEY_F1, KEY_F12, KEY_DELETE, KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN, KEY_ESC}) {
        session.stroke(code, true, false);
    }

    Devices devices;
    const auto keyboard = devices.pipe("keyboard");
    auto process = InputHelperProcess::start(helper, {keyboard});
    ASSERT_TRUE(process);
    std::vector<InputRecord> more;
    const auto scan = process->awaitScan(5s, more);
    ASSERT_TRUE(scan);
    EXPECT_EQ(scan->value, 1);
    EXPECT_EQ(scan->extra, 0);
    write(devices.writer(keyboard), session.events);

    // Each press comes out once, named or as a key, in order; each release of a named key follows it.
    std::size_t releases = 0;
    for (const auto& [code, named] : session.presses) {
        releases += named ? 1 : 0;
    }
    auto records = awaitRecords(*process, session.presses.size() * 2);
    records.insert(records.begin(), more.begin(), more.end());
    std::vector<std::uint16_t> pressed;
    std::size_t namedReleases = 0;
    for (const auto& record : records) {
        ASSERT_EQ(record.type, EV_KEY);
        ASSERT_NE(record.value, 2) << "a repeat went out";
        if (record.value == 1) {
            pressed.push_back(record.code);
        } else if (record.code != InputFilter::anyKey) {
            ++namedReleases;
        }
    }
    ASSERT_EQ(pressed.size(), session.presses.size());
    for (std::size_t i = 0; i < pressed.size(); ++i) {
        const auto [code, named] = session.presses[i];
        EXPECT_EQ(pressed[i], named ? code : InputFilter::anyKey) << "press " << i << " of key " << code;
    }
    EXPECT_EQ(namedReleases, releases);
}

// Run as a command: the exit status, and what it wrote.
struct Ran {
    int status = -1;
    std::vector<InputRecord> records;
};

Ran run(const std::string& command) {
    Ran ran;
    FILE* out = ::popen(command.c_str(), "r");
    if (out == nullptr) {
        return ran;
    }
    InputRecord record;
    while (std::fread(&record, sizeof record, 1, out) == 1) {
        ran.records.push_back(record);
    }
    const int status = ::pclose(out);
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

TEST(InputHelper, StopsWhenAskedOrLeftAndTakesNoOptions) {
    Devices devices;
    const auto keyboard = devices.pipe("keyboard");
    const std::string program = helper.string();
    // Anything on its input stops it; so does the end of its input.
    auto stopped = run("echo stop | " + program + " " + keyboard.string());
    EXPECT_EQ(stopped.status, 0);
    ASSERT_EQ(stopped.records.size(), 1u);
    EXPECT_EQ(stopped.records[0].type, InputRecord::scanned);
    EXPECT_EQ(run(program + " " + keyboard.string() + " </dev/null").status, 0);
    // Its reader gone, it ends, its input still open.
    const auto control = devices.pipe("control");
    const auto status = devices.folder() / "status";
    run("{ " + program + " " + keyboard.string() + "; echo $? >" + status.string() + "; } <" +
        control.string() + " | head -c 24 >/dev/null");
    std::string ended;
    std::ifstream(status) >> ended;
    EXPECT_EQ(ended, "0");

    EXPECT_EQ(run(program + " --grab " + keyboard.string() + " </dev/null 2>/dev/null").status, 2);
    // A name that is not there opens nothing and withholds nothing.
    const auto missing =
        run(program + " " + (devices.folder() / "missing").string() + " </dev/null 2>/dev/null");
    ASSERT_EQ(missing.records.size(), 1u);
    EXPECT_EQ(missing.records[0].value, 0);
    EXPECT_EQ(missing.records[0].extra, 0);
}

// A device this user may not read: the helper says so and stops, and the input source does not start.
TEST(InputHelper, ReportsADeviceWithheldAndTheSourceDoesNotStart) {
    Devices devices;
    const auto node = devices.folder() / "withheld";
    std::ofstream(node).put('\0');
    std::filesystem::path program = helper;
    if (::geteuid() == 0) {
        // Root reads everything: the helper runs as nobody instead, as a user at the seat would.
        std::filesystem::permissions(devices.folder(), std::filesystem::perms::all);
        std::filesystem::permissions(node, std::filesystem::perms::owner_read |
                                               std::filesystem::perms::owner_write);
        // A copy nobody may run, wherever the build is.
        const auto copy = devices.folder() / "pellam-input";
        std::filesystem::copy_file(helper, copy);
        std::filesystem::permissions(copy, std::filesystem::perms::owner_all |
                                               std::filesystem::perms::others_exec |
                                               std::filesystem::perms::others_read);
        program = devices.folder() / "as-nobody";
        std::ofstream(program) << "#!/bin/sh\nexec setpriv --reuid=nobody --regid=nogroup --clear-groups "
                               << copy.string() << " \"$@\"\n";
        std::filesystem::permissions(program, std::filesystem::perms::owner_all |
                                                  std::filesystem::perms::others_exec |
                                                  std::filesystem::perms::others_read);
    } else {
        std::filesystem::permissions(node, std::filesystem::perms::none);
    }
    const auto ran = run(program.string() + " " + node.string() + " 2>/dev/null");
    EXPECT_EQ(ran.status, 1);
    ASSERT_EQ(ran.records.size(), 1u);
    EXPECT_EQ(ran.records[0].value, 0);
    EXPECT_EQ(ran.records[0].extra, 1);

    int argc = 1;
    char name[5] = "test";
    char* argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
    auto keymap = XkbKeymap::compile({"us", "", ""});
    ASSERT_TRUE(keymap);
    EvdevGlobalInput input(std::move(*keymap), program, {node});
    EXPECT_FALSE(input.start([](const InputEvent&) {}));
    EXPECT_FALSE(input.isRunning());
}

bool runUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return done();
}

// Devices as a session has them: a keyboard there all along, one that goes away with Ctrl down (a file
// whose records end), and one that is not there; decoded under the keymap into the X source's events.
TEST(InputHelper, TheWaylandSourceDecodesTheHelpersRecordsAndLetsGoOfWhatAVanishedDeviceHeld) {
    int argc = 1;
    char name[5] = "test";
    char* argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
    Devices devices;
    const auto keyboard = devices.pipe("keyboard");
    const auto unplugged = devices.folder() / "unplugged";
    {
        std::ofstream file(unplugged, std::ios::binary);
        const auto down = keyEvent(KEY_LEFTCTRL, 1);
        file.write(reinterpret_cast<const char*>(&down), sizeof down);
    }
    auto keymap = XkbKeymap::compile({"us", "", ""});
    ASSERT_TRUE(keymap);
    EvdevGlobalInput input(std::move(*keymap), helper, {devices.folder() / "missing", unplugged, keyboard});
    std::vector<std::string> seen;
    ASSERT_TRUE(input.start([&](const InputEvent& event) {
        seen.push_back(event.kind == InputEvent::Kind::flagsChanged ? "flags " + std::to_string(event.flags)
                                                                    : "key " + std::to_string(event.keyCode));
    }));
    EXPECT_TRUE(input.hasAccess());
    // Ctrl down on the unplugged one, and up again as it goes.
    ASSERT_TRUE(runUntil([&] { return seen.size() >= 2; }));
    EXPECT_EQ(seen[0], "flags " + std::to_string(ModifierFlag::control));
    EXPECT_EQ(seen[1], "flags 0");

    write(devices.writer(keyboard), {keyEvent(KEY_LEFTSHIFT, 1), keyEvent(KEY_F5, 1), keyEvent(KEY_S, 1)});
    ASSERT_TRUE(runUntil([&] { return seen.size() >= 5; }));
    EXPECT_EQ(seen[2], "flags " + std::to_string(ModifierFlag::shift));
    EXPECT_EQ(seen[3], "key 96"); // F5's Mac key code
    EXPECT_NE(seen[4], "key 1") << "S typed with Shift was named";

    // Stopped, what was held is let go and nothing more is delivered.
    input.stop();
    EXPECT_FALSE(input.isRunning());
    EXPECT_EQ(seen.back(), "flags 0");
}

} // namespace
} // namespace pellam::platform
