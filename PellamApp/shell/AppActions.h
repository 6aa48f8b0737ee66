#pragma once

#include <QObject>

namespace pellam {

// What the status menu's command items ask of the application.
class AppActions : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void requestAccess() = 0;
    virtual void refreshIndex() = 0;
    virtual void quit() = 0;
    virtual void showSettings() = 0;
    virtual void checkForUpdates() = 0;
    // The sheet of the desktop's own shortcuts, until Escape or a click.
    virtual void showDesktopShortcuts() = 0;
};

} // namespace pellam
