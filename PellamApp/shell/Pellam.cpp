#include "Pellam.h"

#include <chrono>
#include <iostream>

#include <QApplication>
#include <QTimer>

#include "AppDelegate.h"
#include "Bundle.h"
#include "Log.h"
#include "Paths.h"
#include "ProcessExit.h"
#include "ShippedShortcutsReader.h"
#include "SingleInstance.h"
#include "TerminationSignals.h"
#include "preview/Preview.h"

namespace pellam {

int Pellam::main(const CommandLine& commandLine, PlatformServices platform) {
    // A tray application: closing a window never ends it, and it has no window of its own in the
    // task bar.
    QApplication::setQuitOnLastWindowClosed(false);

    if (commandLine.mode == CommandLine::Mode::preview) {
        return Preview::run(commandLine.previewArguments, platform);
    }

    // One tray program per session: a second start shows the running one's settings and ends before it
    // reads the usage log or shows an icon. Declared before the delegate, so the name is released only
    // after the log is saved.
    SingleInstance instance{QString::fromLatin1(bundleID)};
    switch (instance.start(std::chrono::seconds(5))) {
    case SingleInstance::Outcome::owner:
        break;
    case SingleInstance::Outcome::handedOver:
        Log::info("Pellam is running already; showed its settings");
        return 0;
    case SingleInstance::Outcome::noAnswer:
        std::cerr << "pellam: Pellam is running already but did not answer: "
                  << instance.reason().toStdString() << '\n';
        return 1;
    case SingleInstance::Outcome::alone:
        Log::info("cannot look for another Pellam on the session bus (" + instance.reason().toStdString() +
                  "); running anyway");
        break;
    }

    AppDelegate delegate(platform,
                         {Paths::usage(), Paths::indexCache(), bundleID,
                          ShippedShortcutsReader::gettextNames(Bundle::userLanguagesFromEnvironment())});
    instance.onShowSettings = [&delegate] { delegate.showSettings(); };
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &delegate,
                     [&delegate] { delegate.applicationWillTerminate(); });
    // A logout, a closed terminal or Ctrl+C takes the same way out as Quit, so the usage log is saved.
    TerminationSignals termination([&delegate](int) { delegate.quit(); });
    // A display that goes away ends the program inside Qt, past the way out above.
    ProcessExit lastSave([&delegate] { delegate.store().save(); });
    QTimer::singleShot(0, &delegate, [&delegate] { delegate.applicationDidFinishLaunching(); });
    QApplication::exec();
    instance.onShowSettings = nullptr;
    return 0;
}

} // namespace pellam
