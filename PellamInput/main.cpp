// pellam-input: reads the keyboards, mice and touchpads for Pellam in Wayland sessions, where the display
// server shares no global input, and hands on only what a shortcut coach needs (InputFilter): modifier
// keys, shortcuts, keys that type no text, buttons and scrolling; any other key only as "a key". Installed
// with the group right to open the input devices, and safe for anyone to run: whoever runs it gets the
// same filtered stream.
//
//   pellam-input [DEVICE...]
//
// Records (InputRecord) go to standard output; anything on standard input, or its end, stops it. Without
// devices named it reads every keyboard, mouse and touchpad there is, and follows them as they come and go.
#include "platform/linux/input/DeviceRight.h"
#include "platform/linux/input/InputRelay.h"

#include <csignal>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include <limits.h>
#include <unistd.h>

int main(int argc, char** argv) {
    // Before anything else, the arguments included.
    const auto right = pellam::platform::DeviceRight::dropAtStart();

    std::vector<std::string> devices;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help") {
            std::cout << "usage: pellam-input [DEVICE...]\n"
                         "Writes the filtered input of the named devices (else of every keyboard, mouse and "
                         "touchpad) to standard output until standard input has anything or ends.\n";
            return 0;
        }
        if (argument.starts_with('-') || argument.empty() || argument.size() >= PATH_MAX) {
            std::cerr << "pellam-input: not a device: " << argument.substr(0, 64) << "\n"
                      << "usage: pellam-input [DEVICE...]\n";
            return 2;
        }
        if (devices.size() == pellam::platform::InputRelay::maxDevices) {
            std::cerr << "pellam-input: at most " << pellam::platform::InputRelay::maxDevices << " devices\n";
            return 2;
        }
        devices.emplace_back(argument);
    }
    // A client gone shows as a failed write, not as a signal.
    std::signal(SIGPIPE, SIG_IGN);
    pellam::platform::InputRelay relay(STDOUT_FILENO, STDIN_FILENO, right, std::move(devices));
    return relay.run();
}
