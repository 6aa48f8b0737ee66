#pragma once

#include <memory>

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QPalette>
#include <QPointer>

#include "AppActions.h"
#include "UsageStore.h"
#include "platform/Accessibility.h"
#include "platform/GlobalInput.h"
#include "platform/SettingsStore.h"
#include "trigger/EventTap.h"

class QMenu;
class QSystemTrayIcon;

namespace pellam {

class ScrapeService;

// The tray icon and its menu, rebuilt each time it is about to open: the week's numbers, the shortcuts
// of the application in front, the trigger hint, and the program's commands. Without accessibility
// access it offers to grant it instead; without the keyboard and mouse it says how to get them.
class MenuBarController : public QObject {
    Q_OBJECT

public:
    MenuBarController(const UsageStore& store, ScrapeService& scraper, AppActions& delegate,
                      platform::Accessibility& accessibility, const platform::GlobalInput& input,
                      const platform::SettingsStore& settings, QObject* parent = nullptr);
    ~MenuBarController() override;

    void install();
    // Clears the menu and fills it for this moment.
    void menuNeedsUpdate(QMenu& menu);
    // The short list shown while access is missing, aimed at `target`.
    static void itemsWithoutAccess(QMenu& menu, AppActions* target);
    // The short list shown while the system withholds the keyboard and mouse, aimed at `target`.
    static void itemsWithoutInput(QMenu& menu, AppActions* target);
    // The tray icon's card, drawn in `ink` at `size` pixels square (18 is the design size).
    static QImage menuBarIcon(int size = 18, const QColor& ink = Qt::black);
    // The tray icon for a light or dark desktop: its symbolic name, and the card in the panel's text colour.
    static QIcon statusItemIcon(bool dark);
    // The menu's colours for a light or dark desktop, as Pellam's windows have them.
    static QPalette menuPalette(bool dark);
    // Redraws the tray icon and recolours the menu; install() calls it again whenever the desktop
    // switches between light and dark.
    void applyAppearance(bool dark);

    // In a Wayland session the menu is an XWayland popup whose grab ends at the X windows: Escape or a
    // press the menu did not see (on another program's window) closes it.
    void inputSeen(const EventTap::Signal& signal);
    static bool closesMenu(const EventTap::Signal& signal, bool pointerOverMenu);

    QSystemTrayIcon* statusItem() const { return statusItem_.get(); }
    QMenu* menu() const { return menu_.get(); }

private:
    // Where a click on the icon opens the menu.
    QPoint menuPosition() const;

    const UsageStore* store_;
    ScrapeService* scraper_;
    QPointer<AppActions> delegate_;
    platform::Accessibility* accessibility_;
    const platform::GlobalInput* input_;
    const platform::SettingsStore* settings_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> statusItem_;
};

} // namespace pellam
