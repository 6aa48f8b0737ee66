#include "LumeCardModifier.h"

#include <QPainter>
#include <QPainterPath>

#include "LumeColor.h"

namespace pellam {

void LumeCardModifier::paint(QPainter& painter, const QRectF& card) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    if (elevated) {
        // A blur is approximated by rings of falling opacity; together they reach 0.08 under the card.
        constexpr int layers = 5;
        const QRectF base = card.translated(0, shadowOffset);
        for (int i = layers; i >= 1; --i) {
            const double spread = shadowRadius * i / layers;
            const QRectF ring = base.adjusted(-spread, -spread, spread, spread);
            painter.setBrush(QColor::fromRgbF(0, 0, 0, static_cast<float>(0.08 / layers)));
            painter.drawRoundedRect(ring, cornerRadius + spread, cornerRadius + spread);
        }
    }
    QPainterPath shape;
    shape.addRoundedRect(card, cornerRadius, cornerRadius);
    painter.fillPath(shape, toQColor(surface.resolved()));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(toQColor(Lume::hairline.resolved()), 1));
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
    painter.restore();
}

} // namespace pellam
