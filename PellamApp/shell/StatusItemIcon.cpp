#include "StatusItemIcon.h"

#include <algorithm>
#include <cmath>

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>

#include "shell/MenuBarController.h"

namespace pellam {

namespace {

// The card is square: the largest square that fits.
int squareSide(const QSize& size) {
    return std::max(0, std::min(size.width(), size.height()));
}

} // namespace

StatusItemIcon::StatusItemIcon(const QColor& ink) : ink_(ink) {}

void StatusItemIcon::paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) {
    const int points = squareSide(rect.size());
    if (points == 0)
        return;
    // Drawn at the device's pixel density, so the card stays sharp on scaled screens.
    const qreal scale = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
    QImage image = MenuBarController::menuBarIcon(static_cast<int>(std::lround(points * scale)), ink_);
    image.setDevicePixelRatio(scale);
    const QRectF square(rect.x() + (rect.width() - points) / 2.0, rect.y() + (rect.height() - points) / 2.0,
                        points, points);
    painter->drawImage(square, image);
}

QSize StatusItemIcon::actualSize(const QSize& size, QIcon::Mode, QIcon::State) {
    return QSize(squareSide(size), squareSide(size));
}

QPixmap StatusItemIcon::pixmap(const QSize& size, QIcon::Mode, QIcon::State) {
    return QPixmap::fromImage(MenuBarController::menuBarIcon(std::max(squareSide(size), 1), ink_));
}

QList<QSize> StatusItemIcon::availableSizes(QIcon::Mode, QIcon::State) {
    // What trays that take pictures over D-Bus are sent; they scale the nearest to their panel.
    return {QSize(16, 16), QSize(22, 22), QSize(32, 32), QSize(48, 48)};
}

QString StatusItemIcon::iconName() {
    return QString::fromLatin1(symbolicName);
}

QString StatusItemIcon::key() const {
    return QStringLiteral("StatusItemIcon");
}

QIconEngine* StatusItemIcon::clone() const {
    return new StatusItemIcon(*this);
}

} // namespace pellam
