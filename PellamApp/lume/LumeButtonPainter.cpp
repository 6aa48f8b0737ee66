#include "LumeButtonPainter.h"

#include <QPainter>
#include <QPainterPath>

#include "Lume.h"
#include "LumeColor.h"

namespace pellam {

LumeButtonPainter::Metrics LumeButtonPainter::metrics(bool large, LumeFont::Weight weight) {
    if (large)
        return {13, weight, 20, 9};
    return {12, weight, 16, 6};
}

QSizeF LumeButtonPainter::sizeFor(const QString& label, const Metrics& metrics) {
    const LumeFont font(metrics.fontSize, metrics.weight);
    return {font.width(label) + 2 * metrics.horizontalPadding, font.height() + 2 * metrics.verticalPadding};
}

void LumeButtonPainter::paint(QPainter& painter, const QRectF& bounds, const QString& label,
                              const Face& face) {
    const double radius = Lume::Radius::control;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setOpacity(painter.opacity() * face.opacity);
    const QPointF center = bounds.center();
    painter.translate(center);
    painter.scale(face.scale, face.scale);
    painter.translate(-center);

    QPainterPath shape;
    shape.addRoundedRect(bounds, radius, radius);
    painter.fillPath(shape, toQColor(face.fill));
    if (face.border) {
        painter.setPen(QPen(toQColor(*face.border), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    }
    const LumeFont font(face.metrics.fontSize, face.metrics.weight);
    painter.setPen(toQColor(face.foreground));
    font.draw(painter,
              QPointF(center.x() - font.width(label) / 2, center.y() + (font.ascent() - font.descent()) / 2),
              label);
    painter.restore();
}

} // namespace pellam
