// The process entry: picks the Linux desktop backend and hands over to the application.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QApplication>

#include "Bundle.h"
#include "L10n.h"
#include "Log.h"
#include "language/LanguageSelection.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/AtspiWorkspace.h"
#include "platform/linux/DesktopSession.h"
#include "platform/linux/EvdevGlobalInput.h"
#include "platform/linux/EwmhWorkspace.h"
#include "platform/linux/JournaldLogSink.h"
#include "platform/linux/ProgramShortcutsWindows.h"
#include "platform/linux/QtSettingsStore.h"
#include "platform/linux/ScreenScaleWatcher.h"
#include "platform/linux/SessionKeyboard.h"
#include "platform/linux/XInputSource.h"
#include "platform/linux/XkbKeyboardLayout.h"
#include "platform/linux/XkbKeymapLayout.h"
#include "platform/linux/bundles/GeckoMenuFiles.h"
#include "platform/linux/desktop/LinuxDesktopShortcuts.h"
#include "shell/CommandLine.h"
#include "shell/Pellam.h"
#include "shell/TerminationSignals.h"

namespace {

// The translations: $PELLAM_RESOURCES, else the installed share/pellam beside the program, else the
// source tree's resources (a build that was never installed).
std::filesystem::path resourceFolder(const char* argv0) {
    if (const char* chosen = std::getenv("PELLAM_RESOURCES"); chosen && *chosen) {
        return chosen;
    }
    std::error_code error;
    const auto program = std::filesystem::canonical("/proc/self/exe", error);
    const auto installed = (error ? std::filesystem::path(argv0) : program).parent_path() / "../share/pellam";
    if (std::filesystem::is_directory(installed / "en.lproj", error)) {
        return installed.lexically_normal();
    }
    return PELLAM_SOURCE_RESOURCES;
}

// The backends of one kind of session. An X11 session shares global input, the active window and the
// keymap through the X server; a Wayland session shares none of them with other programs, so input comes
// from the kernel's devices, the application in front from the accessibility bus and the keymap from
// where the desktop keeps its settings. Pellam's own windows are X windows in both (XWayland in Wayland).
struct SessionBackends {
    std::unique_ptr<pellam::platform::GlobalInput> input;
    std::unique_ptr<pellam::platform::Workspace> workspace;
    std::unique_ptr<pellam::platform::KeyboardLayout> keyboardLayout;
    pellam::platform::XInputSource* xInput = nullptr; // converts pointer positions; X11 only

    static SessionBackends x11() {
        SessionBackends backends;
        auto input = std::make_unique<pellam::platform::XInputSource>();
        backends.xInput = input.get();
        backends.input = std::move(input);
        backends.workspace = std::make_unique<pellam::platform::EwmhWorkspace>();
        backends.keyboardLayout = std::make_unique<pellam::platform::XkbKeyboardLayout>();
        return backends;
    }

    static SessionBackends wayland() {
        auto keyboard = pellam::platform::SessionKeyboard::read();
        auto keymap = pellam::platform::XkbKeymap::compile(keyboard.names);
        if (!keymap) {
            pellam::Log::error("keyboard layout \"" + keyboard.names.layout + "\" from " + keyboard.from +
                               " cannot be compiled; reading keys as \"us\"");
            keyboard = {{"us", "", ""}, "the default"};
            // "us" compiles wherever xkeyboard-config is installed; without it nothing does, and main
            // says so.
            keymap = pellam::platform::XkbKeymap::compile(keyboard.names);
        } else {
            pellam::Log::info("keyboard layout \"" + keyboard.names.layout + "\" from " + keyboard.from);
        }
        // The input source and the key texts each keep a keymap of their own.
        auto layoutKeymap = keymap ? pellam::platform::XkbKeymap::compile(keyboard.names) : std::nullopt;
        SessionBackends backends;
        backends.workspace = std::make_unique<pellam::platform::AtspiWorkspace>();
        if (keymap && layoutKeymap) {
            backends.input = std::make_unique<pellam::platform::EvdevGlobalInput>(
                std::move(*keymap), inputHelper(), chosenDevices());
            backends.keyboardLayout =
                std::make_unique<pellam::platform::XkbKeymapLayout>(std::move(*layoutKeymap));
        }
        return backends;
    }

    // The input helper: beside the program in the build, in the libraries' folder once installed.
    static std::filesystem::path inputHelper() {
        const std::filesystem::path folder = QCoreApplication::applicationDirPath().toStdString();
        if (auto beside = folder / "pellam-input"; std::filesystem::exists(beside)) {
            return beside;
        }
        return (folder / ".." / PELLAM_INPUT_HELPER).lexically_normal();
    }

    // PELLAM_INPUT_DEVICES: device nodes to read instead of every keyboard and mouse, separated by colons.
    static std::vector<std::filesystem::path> chosenDevices() {
        std::vector<std::filesystem::path> devices;
        const char* chosen = std::getenv("PELLAM_INPUT_DEVICES");
        std::string_view list = chosen ? chosen : "";
        while (!list.empty()) {
            const auto colon = list.find(':');
            if (const auto device = list.substr(0, colon); !device.empty()) {
                devices.emplace_back(device);
            }
            list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
        }
        return devices;
    }
};

} // namespace

int main(int argc, char** argv) {
    // Before anything needs a display: a package tool or a terminal without one asks this too, and a
    // request that cannot be read starts nothing (no tray, no message to a copy already running).
    const auto commandLine = pellam::CommandLine::parse(std::vector<std::string>(argv, argv + argc));
    switch (commandLine.mode) {
    case pellam::CommandLine::Mode::help:
        std::cout << pellam::CommandLine::usage();
        return 0;
    case pellam::CommandLine::Mode::version:
        std::cout << "pellam " << PELLAM_VERSION << '\n';
        return 0;
    case pellam::CommandLine::Mode::invalid:
        std::cerr << "pellam: " << commandLine.problem << "\n\n" << pellam::CommandLine::usage();
        return 2;
    case pellam::CommandLine::Mode::tray:
    case pellam::CommandLine::Mode::preview:
        break;
    }
    pellam::TerminationSignals::block();
    // The journal, unless PELLAM_LOG=stderr asks for the terminal (the log's default).
    if (const char* log = std::getenv("PELLAM_LOG"); !log || std::string_view(log) != "stderr") {
        pellam::Log::setSink(std::make_unique<pellam::platform::JournaldLogSink>());
    }

    const bool wayland =
        pellam::platform::DesktopSession::kind() == pellam::platform::DesktopSession::Kind::wayland;
    if (wayland) {
        // The sheet and the toasts are override-redirect X windows above every other: XWayland shows them.
        qputenv("QT_QPA_PLATFORM", "xcb");
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {
            std::cerr
                << "pellam: this Wayland session runs no XWayland (DISPLAY is not set); Pellam shows its "
                   "windows through it\n";
            return 1;
        }
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName("Pellam");
    QApplication::setApplicationVersion(PELLAM_VERSION);
    QApplication::setDesktopFileName(pellam::Pellam::bundleID);

    pellam::platform::QtSettingsStore settings;
    const pellam::Bundle bundle(resourceFolder(argv[0]), pellam::Bundle::userLanguagesFromEnvironment());
    pellam::L10n::setBundleProvider([bundle] { return bundle; });
    pellam::L10n::setSelectedIdentifier(
        [&settings] { return settings.string(pellam::LanguageSelection::defaultsKey); });
    pellam::LanguageSelection language(bundle, settings);
    pellam::LanguageSelection::setShared(&language);

    pellam::platform::AtspiAccessibility accessibility;
    pellam::platform::GeckoMenuFiles geckoMenus;
    pellam::platform::ProgramShortcutsWindows shortcutsWindows;
    pellam::platform::LinuxDesktopShortcuts desktopShortcuts;
    auto backends = wayland ? SessionBackends::wayland() : SessionBackends::x11();
    if (!backends.input || !backends.keyboardLayout) {
        std::cerr << "pellam: no keyboard layout can be compiled (is xkb-data installed?)\n";
        return 1;
    }
    auto* xInput = backends.xInput;
    // The desktop reports positions in device pixels, the program works in Qt's logical pixels: the
    // backends convert at their boundary with the screens as they are now.
    const pellam::platform::ScreenScaleWatcher screenScale({
        [&accessibility](const pellam::platform::ScreenScale& scale) { accessibility.setScreenScale(scale); },
        [xInput](const pellam::platform::ScreenScale& scale) {
            if (xInput) {
                xInput->setScreenScale(scale);
            }
        },
    });

    const int status =
        pellam::Pellam::main(commandLine, {accessibility,
                                           *backends.input,
                                           *backends.workspace,
                                           *backends.keyboardLayout,
                                           settings,
                                           {{pellam::IndexSource::menuBarFiles, &geckoMenus},
                                            {pellam::IndexSource::shortcutsWindow, &shortcutsWindows}},
                                           &desktopShortcuts});
    pellam::LanguageSelection::setShared(nullptr);
    return status;
}
