#include "LumeSymbol.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>

#include "LumeColor.h"

namespace pellam {

namespace {

// The shapes in a 1 × 1 square; marks cut out of a filled shape are subtracted, so they show what lies
// beneath.
QPainterPath warning() {
    QPainterPath triangle;
    triangle.moveTo(0.5, 0.06);
    triangle.lineTo(0.98, 0.92);
    triangle.lineTo(0.02, 0.92);
    triangle.closeSubpath();
    QPainterPath mark;
    mark.addRoundedRect(QRectF(0.445, 0.34, 0.11, 0.34), 0.05, 0.05);
    mark.addEllipse(QPointF(0.5, 0.79), 0.065, 0.065);
    return triangle.subtracted(mark);
}

QPainterPath checkmark() {
    QPainterPath circle;
    circle.addEllipse(QPointF(0.5, 0.5), 0.48, 0.48);
    QPainterPath tick;
    tick.moveTo(0.27, 0.52);
    tick.lineTo(0.43, 0.68);
    tick.lineTo(0.74, 0.35);
    QPainterPathStroker stroker;
    stroker.setWidth(0.11);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return circle.subtracted(stroker.createStroke(tick));
}

QPainterPath lock() {
    QPainterPath body;
    body.addRoundedRect(QRectF(0.16, 0.44, 0.68, 0.52), 0.1, 0.1);
    QPainterPath shackle;
    shackle.moveTo(0.3, 0.44);
    shackle.lineTo(0.3, 0.3);
    shackle.arcTo(QRectF(0.3, 0.06, 0.4, 0.46), 180, -180);
    shackle.lineTo(0.7, 0.44);
    QPainterPathStroker stroker;
    stroker.setWidth(0.09);
    return stroker.createStroke(body).united(stroker.createStroke(shackle));
}

} // namespace

void LumeSymbol::paint(QPainter& painter, const QRectF& frame) const {
    const double side = std::min(frame.width(), frame.height());
    QPainterPath shape;
    switch (kind) {
    case Kind::warning:
        shape = warning();
        break;
    case Kind::checkmark:
        shape = checkmark();
        break;
    case Kind::lock:
        shape = lock();
        break;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(frame.center() - QPointF(side / 2, side / 2));
    painter.scale(side, side);
    painter.fillPath(shape, toQColor(color));
    painter.restore();
}

} // namespace pellam
