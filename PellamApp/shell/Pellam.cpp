#include "Pellam.h"

#include <algorithm>

#include <QApplication>
#include <QTimer>

#include "AppDelegate.h"
#include "Paths.h"
#include "TerminationSignals.h"
#include "preview/Preview.h"

namespace pellam {

std::optional<std::vector<std::string>> Pellam::previewArguments(const std::vector<std::string>& arguments) {
    if (arguments.size() < 2) {
        return std::nullopt;
    }
    const auto flag = std::find(arguments.begin() + 1, arguments.end(), "--preview");
    if (flag == arguments.end()) {
        return std::nullopt;
    }
    return std::vector<std::string>(flag + 1, arguments.end());
}

int Pellam::main(const std::vector<std::string>& arguments, PlatformServices platform) {
    // A tray application: closing a window never ends it, and it has no window of its own in the
    // task bar.
    QApplication::setQuitOnLastWindowClosed(false);

    if (const auto preview = previewArguments(arguments)) {
        return Preview::run(*preview, platform);
    }

    AppDelegate delegate(platform, {Paths::usage(), Paths::indexCache(), bundleID});
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &delegate,
                     [&delegate] { delegate.applicationWillTerminate(); });
    // A logout or Ctrl+C takes the same way out as Quit, so the usage log is saved.
    TerminationSignals termination([&delegate](int) { delegate.quit(); });
    QTimer::singleShot(0, &delegate, [&delegate] { delegate.applicationDidFinishLaunching(); });
    QApplication::exec();
    return 0;
}

} // namespace pellam
