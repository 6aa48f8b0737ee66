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
#include "platform/linux/EwmhWorkspace.h"
#include "platform/linux/JournaldLogSink.h"
#include "platform/linux/QtSettingsStore.h"
#include "platform/linux/ScreenScaleWatcher.h"
#include "platform/linux/XInputSource.h"
#include "platform/linux/XkbKeyboardLayout.h"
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

} // namespace

int main(int argc, char** argv) {
    // Before anything needs a display: a package tool or a terminal without one asks this too.
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::cout << "pellam " << PELLAM_VERSION << '\n';
        return 0;
    }
    pellam::TerminationSignals::block();
    // The journal, unless PELLAM_LOG=stderr asks for the terminal (the log's default).
    if (const char* log = std::getenv("PELLAM_LOG"); !log || std::string_view(log) != "stderr") {
        pellam::Log::setSink(std::make_unique<pellam::platform::JournaldLogSink>());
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
    pellam::platform::XInputSource input;
    pellam::platform::EwmhWorkspace workspace;
    pellam::platform::XkbKeyboardLayout keyboardLayout;
    // The desktop reports positions in device pixels, the program works in Qt's logical pixels: the
    // backends convert at their boundary with the screens as they are now.
    const pellam::platform::ScreenScaleWatcher screenScale({
        [&accessibility](const pellam::platform::ScreenScale& scale) { accessibility.setScreenScale(scale); },
        [&input](const pellam::platform::ScreenScale& scale) { input.setScreenScale(scale); },
    });

    const std::vector<std::string> arguments(argv, argv + argc);
    const int status =
        pellam::Pellam::main(arguments, {accessibility, input, workspace, keyboardLayout, settings});
    pellam::LanguageSelection::setShared(nullptr);
    return status;
}
