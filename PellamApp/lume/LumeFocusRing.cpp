#include "LumeFocusRing.h"

#include <QPainter>
#include <QPen>

#include "LumeColor.h"

namespace pellam {

void LumeFocusRing::paint(QPainter& painter, const QRectF& control) const {
    if (!visible)
        return;
    // Stroked inside its outline: the pen runs half its width in from the outer edge.
    const double inset = lineWidth / 2;
    const QRectF path = bounds(control).adjusted(inset, inset, -inset, -inset);
    const double cornerRadius = radius + outset - inset;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(toQColor(tint.resolved()), lineWidth));
    painter.drawRoundedRect(path, cornerRadius, cornerRadius);
    painter.restore();
}

} // namespace pellam
