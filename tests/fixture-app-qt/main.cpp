// The Qt 6 twin of the GTK fixture app (tests/fixture-app): a main window whose menu bar comes from a JSON
// file (see FixtureMenus.h), for the desktop tests to read through Qt's accessibility bridge.
//
//   pellam-fixture-app-qt MENUS.json [--class NAME] [--title TITLE]
//
// Prints "ready <pid>" on stdout once the window is exposed and the app is on the accessibility bus. Qt
// joins the bus only when the desktop's switch (org.a11y.Status IsEnabled) is on as it starts, so with
// accessibility off the app never reports ready. A file it cannot use is reported on stderr with exit
// status 2; no display gives exit status 1.
#include "FixtureMenus.h"
#include "FixtureOptions.h"
#include "QtMenuBarBuilder.h"

#include <xcb/xcb.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <QWindow>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using pellam::fixture::FixtureMenus;
using pellam::fixture::FixtureOptions;
using pellam::fixture::QtMenuBarBuilder;

// Qt ends the program when its platform plugin finds no display; asking X first gives a status instead.
bool displayAvailable() {
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(nullptr, nullptr), &xcb_disconnect);
    return xcb_connection_has_error(connection.get()) == 0;
}

} // namespace

int main(int argc, char** argv) {
    FixtureOptions options;
    if (!FixtureOptions::parse(argc, argv, options) || options.slowHitTestsMs != 0) {
        std::fprintf(stderr, "usage: pellam-fixture-app-qt MENUS.json [--class NAME] [--title TITLE]\n");
        return 2;
    }
    std::string error;
    const auto menus = FixtureMenus::load(options.menus, error);
    if (!menus) {
        std::fprintf(stderr, "pellam-fixture-app-qt: %s\n", error.c_str());
        return 2;
    }
    if (!QtMenuBarBuilder::check(*menus, error)) {
        std::fprintf(stderr, "pellam-fixture-app-qt: %s: %s\n", options.menus.c_str(), error.c_str());
        return 2;
    }
    if (!displayAvailable()) {
        std::fprintf(stderr, "pellam-fixture-app-qt: cannot open the display\n");
        return 1;
    }

    // Qt's xcb plugin takes WM_CLASS's instance from "-name" and its class from the application name;
    // the application name is also the application's name on the accessibility bus.
    std::vector<std::string> qtArguments{argv[0]};
    if (!options.className.empty()) {
        qtArguments.insert(qtArguments.end(), {"-name", options.className});
    }
    std::vector<char*> qtArgv;
    for (auto& argument : qtArguments) {
        qtArgv.push_back(argument.data());
    }
    qtArgv.push_back(nullptr);
    int qtArgc = static_cast<int>(qtArguments.size());
    QApplication application(qtArgc, qtArgv.data());
    if (!options.className.empty()) {
        QApplication::setApplicationName(QString::fromStdString(options.className));
    }

    auto menuBar = QtMenuBarBuilder::build(*menus, error); // checked above
    QMainWindow window;
    const QString title = QString::fromStdString(options.title);
    window.setWindowTitle(title);
    window.setMenuBar(menuBar.release());
    window.setCentralWidget(new QLabel(title));
    window.resize(640, 400);
    window.show();

    // Qt signals neither exposure nor its bridge's start, which waits for replies on the session bus;
    // both are looked at until they are there, so that a test can read the app as soon as it is ready.
    QTimer ready;
    QObject::connect(&ready, &QTimer::timeout, [&] {
        if (window.windowHandle() != nullptr && window.windowHandle()->isExposed() &&
            QAccessible::isActive()) {
            ready.stop();
            std::printf("ready %d\n", static_cast<int>(getpid()));
            std::fflush(stdout);
        }
    });
    ready.start(10);
    return QApplication::exec();
}
