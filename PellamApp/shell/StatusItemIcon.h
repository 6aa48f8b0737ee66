#pragma once

#include <QColor>
#include <QIconEngine>

namespace pellam {

// The tray icon. Trays that recolour symbolic icons look its name up in the icon theme and draw it in the
// panel's own colour; trays that take a picture (XEmbed docks, hosts that find no such name) get the
// card drawn in `ink`, the colour of the panel's text.
class StatusItemIcon : public QIconEngine {
public:
    // The name of the symbolic icon the package installs into the hicolor theme.
    static constexpr const char* symbolicName = "org.pellam.Pellam-symbolic";

    explicit StatusItemIcon(const QColor& ink);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString iconName() override;
    bool isNull() override { return false; }
    QString key() const override;
    QIconEngine* clone() const override;

private:
    QColor ink_;
};

} // namespace pellam
