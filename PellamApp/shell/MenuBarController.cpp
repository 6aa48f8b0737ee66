#include "MenuBarController.h"

#include <string>

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>

#include "Date.h"
#include "L10n.h"
#include "TimeFormat.h"
#include "language/QtText.h"
#include "lume/DesktopPreferences.h"
#include "lume/Lume.h"
#include "lume/LumeColor.h"
#include "presentation/OverlayPanel.h"
#include "scrape/ScrapeService.h"
#include "shell/StatusItemIcon.h"
#include "trigger/TriggerMode.h"
#include "trigger/TriggerModifier.h"

namespace pellam {
namespace {

// Qt takes "&" in an item's text for a mnemonic mark (the tray's menu over D-Bus shows it as "_"). No
// text here marks a mnemonic and some carry an application's name ("Tom & Jerry"), so every "&" is
// doubled to show as itself.
QString itemText(QString shown) {
    return shown.replace(QLatin1Char('&'), QLatin1String("&&"));
}

void addDisabledText(QMenu& menu, const QString& shown) {
    menu.addAction(itemText(shown))->setEnabled(false);
}

void addDisabled(QMenu& menu, const LocalizedText& value) {
    addDisabledText(menu, qtText(value));
}

// A command item aimed at `target` as it is now; it does nothing once the target is gone. Tray menus
// carry no shortcut hints: no key reaches a tray menu's commands while it is closed.
void addCommand(QMenu& menu, const LocalizedText& value, AppActions* target, void (AppActions::*action)()) {
    QAction* item = menu.addAction(itemText(qtText(value)));
    QObject::connect(item, &QAction::triggered, item, [target = QPointer<AppActions>(target), action] {
        if (target) {
            (target.data()->*action)();
        }
    });
}

void addProgramCommands(QMenu& menu, AppActions* target) {
    addCommand(menu, "Check for Updates…", target, &AppActions::checkForUpdates);
    addCommand(menu, "Settings…", target, &AppActions::showSettings);
    addCommand(menu, "Quit Pellam", target, &AppActions::quit);
}

// `ink` laid over the opaque `surface`, for palettes, which some styles draw without blending.
QColor laidOver(const Color& ink, const Color& surface) {
    const double a = ink.opacity;
    return toQColor({ink.red * a + surface.red * (1 - a), ink.green * a + surface.green * (1 - a),
                     ink.blue * a + surface.blue * (1 - a), 1});
}

} // namespace

MenuBarController::MenuBarController(const UsageStore& store, ScrapeService& scraper, AppActions& delegate,
                                     platform::Accessibility& accessibility,
                                     const platform::GlobalInput& input,
                                     const platform::SettingsStore& settings, QObject* parent)
    : QObject(parent), store_(&store), scraper_(&scraper), delegate_(&delegate),
      accessibility_(&accessibility), input_(&input), settings_(&settings) {}

MenuBarController::~MenuBarController() = default;

void MenuBarController::install() {
    if (statusItem_) {
        return;
    }
    menu_ = std::make_unique<QMenu>();
    connect(menu_.get(), &QMenu::aboutToShow, this, [this] { menuNeedsUpdate(*menu_); });

    statusItem_ = std::make_unique<QSystemTrayIcon>();
    applyAppearance(Lume::prefersDark());
    connect(&DesktopPreferences::shared(), &DesktopPreferences::changed, this,
            [this] { applyAppearance(Lume::prefersDark()); });
    statusItem_->setToolTip(qtText("Pellam"));
    statusItem_->setContextMenu(menu_.get());
    // Trays open the context menu on a right click only; a status menu opens on any click. In a Wayland
    // session a host that draws the menu itself does so on a right click; one that does not asks for it.
    connect(statusItem_.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                const bool wayland = !OverlayPanel::mouseLocation();
                if (reason == QSystemTrayIcon::Trigger || (wayland && reason == QSystemTrayIcon::Context)) {
                    menu_->popup(menuPosition());
                }
            });
    statusItem_->show();
}

QPoint MenuBarController::menuPosition() const {
    if (OverlayPanel::mouseLocation()) {
        return QCursor::pos();
    }
    // XWayland knows the pointer only over X windows, so its idea of it is anywhere but on the icon: the
    // icon's place where the tray tells it, else the top right corner, where panels keep their trays. The
    // menu moves in from the edge to fit.
    if (const QRect icon = statusItem_->geometry(); icon.isValid()) {
        return icon.bottomLeft();
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry().topRight() : QPoint();
}

void MenuBarController::inputSeen(const EventTap::Signal& signal) {
    if (menu_ && menu_->isVisible() && !OverlayPanel::mouseLocation() &&
        closesMenu(signal, menu_->underMouse())) {
        menu_->close();
    }
}

bool MenuBarController::closesMenu(const EventTap::Signal& signal, bool pointerOverMenu) {
    constexpr std::int64_t escapeKeyCode = 53;
    if (const auto* key = std::get_if<EventTap::KeyDown>(&signal)) {
        return key->keyCode == escapeKeyCode;
    }
    const bool press = std::holds_alternative<EventTap::MouseDown>(signal) ||
                       std::holds_alternative<EventTap::OtherPointer>(signal);
    return press && !pointerOverMenu;
}

void MenuBarController::menuNeedsUpdate(QMenu& menu) {
    menu.clear();
    AppActions* target = delegate_.data();
    if (!accessibility_->isProcessTrusted()) {
        itemsWithoutAccess(menu, target);
        return;
    }
    if (!input_->hasAccess()) {
        itemsWithoutInput(menu, target);
        return;
    }

    const double saved = store_->timeSaved(Date::now() - Date::week);
    if (saved > 0) {
        addDisabled(menu, LocalizedText("%@ saved this week", {TimeFormat::duration(saved)}));
    } else {
        addDisabled(menu, "Nothing slow yet this week");
    }
    if (const auto learned = store_->learnedCount(); learned > 0) {
        addDisabled(menu, LocalizedText("Shortcuts learned: %lld", {std::to_string(learned)}));
    }
    menu.addSeparator();

    const auto& frontmost = scraper_->frontmost();
    const auto& index = scraper_->index();
    // The desktop has no menus to read again: its bindings are read whenever they change.
    if (frontmost && index && !index->commands.empty() && !scraper_->desktopInFront()) {
        addDisabled(menu, LocalizedText("Shortcuts in %1$@: %2$lld",
                                        {frontmost->name, std::to_string(index->commands.size())}));
        addCommand(menu, LocalizedText("Re-read %@'s Menus", {frontmost->name}), target,
                   &AppActions::refreshIndex);
        menu.addSeparator();
    }
    if (const auto& desktop = scraper_->desktopIndex(); desktop && !desktop->commands.empty()) {
        addCommand(menu, "Desktop Shortcuts", target, &AppActions::showDesktopShortcuts);
        menu.addSeparator();
    }

    // The hint comes translated already.
    const auto hint = TriggerMode::current(*settings_).hint(TriggerModifier::current(*settings_));
    addDisabledText(menu, QString::fromStdString(hint));
    menu.addSeparator();
    addProgramCommands(menu, target);
}

void MenuBarController::itemsWithoutAccess(QMenu& menu, AppActions* target) {
    addDisabled(menu, "Pellam needs Accessibility access");
    menu.addSeparator();
    addCommand(menu, "Grant Access…", target, &AppActions::requestAccess);
    menu.addSeparator();
    addProgramCommands(menu, target);
}

void MenuBarController::itemsWithoutInput(QMenu& menu, AppActions* target) {
    addDisabled(menu, "Pellam cannot read the keyboard and mouse");
    addDisabled(menu, "Install Pellam's package, whose input helper reads them");
    menu.addSeparator();
    addProgramCommands(menu, target);
}

void MenuBarController::applyAppearance(bool dark) {
    if (statusItem_)
        statusItem_->setIcon(statusItemIcon(dark));
    if (menu_)
        menu_->setPalette(menuPalette(dark));
}

QIcon MenuBarController::statusItemIcon(bool dark) {
    // Panels follow the desktop's appearance: light text on a dark desktop's panel, dark on a light one's.
    return QIcon(new StatusItemIcon(toQColor(Lume::inkPrimary.resolved(dark))));
}

QPalette MenuBarController::menuPalette(bool dark) {
    const Color surface = Lume::elev.resolved(dark);
    const QColor background = toQColor(surface);
    const QColor ink = laidOver(Lume::inkPrimary.resolved(dark), surface);
    // The week's numbers and the hints are disabled items: they read in the secondary ink, not greyed out.
    const QColor quiet = laidOver(Lume::inkSecondary.resolved(dark), surface);
    QPalette palette;
    for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
        palette.setColor(role, background);
    }
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(role, ink);
        palette.setColor(QPalette::Disabled, role, quiet);
    }
    palette.setColor(QPalette::Light, background);
    palette.setColor(QPalette::Mid, laidOver(Lume::hairline.resolved(dark), surface));
    palette.setColor(QPalette::Highlight, toQColor(Lume::accentButton.resolved(dark)));
    palette.setColor(QPalette::HighlightedText, toQColor(Lume::onAccent.resolved(dark)));
    return palette;
}

QImage MenuBarController::menuBarIcon(int size, const QColor& ink) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 18.0, size / 18.0);
    // Drawn in the 18-point design's coordinates, whose origin is the bottom left.
    painter.translate(0, 18);
    painter.scale(1, -1);
    painter.translate(9, 9);
    painter.rotate(6);
    painter.translate(-9, -9);

    QPen frame(ink, 1.2);
    painter.setPen(frame);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(3.5, 2.0, 11.0, 14.0), 1.5, 1.5);

    struct Line {
        QPointF from, to;
        double opacity;
    };
    const Line lines[] = {
        {{6.0, 6.5}, {10.92, 6.5}, 0.85}, {{6.0, 9.7}, {9.9, 9.7}, 0.7}, {{6.0, 12.9}, {10.68, 12.9}, 0.55}};
    for (const auto& line : lines) {
        QColor color = ink;
        color.setAlphaF(static_cast<float>(line.opacity * ink.alphaF()));
        QPen pen(color, 1.0);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.drawLine(line.from, line.to);
    }
    painter.end();
    return image;
}

} // namespace pellam
