#include "PanelEdge.h"

#include <QBrush>
#include <QLinearGradient>
#include <QPen>

namespace pellam {

void PanelEdge::paint(QPainter& painter, const QRectF& rect) const {
    // Half a point in, so the one-point lines lie just inside the edge.
    const QRectF edge = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = cornerRadius - 0.5;
    QLinearGradient fade(rect.topLeft(), rect.bottomLeft());
    for (const auto& [at, opacity] : light)
        fade.setColorAt(at, QColor::fromRgbF(1, 1, 1, opacity));
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    painter.setPen(QPen(QBrush(fade), 1));
    painter.drawRoundedRect(edge, radius, radius);
    painter.setCompositionMode(outlineMode);
    painter.setPen(QPen(outline, 1));
    painter.drawRoundedRect(edge, radius, radius);
    painter.restore();
}

} // namespace pellam
