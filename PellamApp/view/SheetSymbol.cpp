#include "SheetSymbol.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

namespace pellam {

namespace {

// A point given in fractions of the box.
QPointF at(const QRectF& box, double x, double y) {
    return {box.left() + x * box.width(), box.top() + y * box.height()};
}

QPainterPath checkPath(const QRectF& box) {
    QPainterPath path(at(box, 0.12, 0.55));
    path.lineTo(at(box, 0.4, 0.83));
    path.lineTo(at(box, 0.9, 0.17));
    return path;
}

QPen roundPen(const QColor& color, double width) {
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

} // namespace

QSizeF SheetSymbol::size(Kind kind, double fontSize) {
    switch (kind) {
    case Kind::checkmarkCircleFill:
        return {fontSize * 1.1, fontSize * 1.1};
    case Kind::checkmark:
        return {fontSize, fontSize * 0.9};
    case Kind::arrowsInward:
        return {fontSize * 1.1, fontSize * 1.1};
    case Kind::eyeSlash:
        return {fontSize * 1.35, fontSize};
    case Kind::spinner:
        return {fontSize, fontSize};
    }
    return {fontSize, fontSize};
}

void SheetSymbol::paint(QPainter& painter, Kind kind, const QRectF& box, const QColor& color) {
    const double side = std::min(box.width(), box.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    switch (kind) {
    case Kind::checkmarkCircleFill: {
        const QRectF disc(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
        QPainterPath circle;
        circle.addEllipse(disc);
        QPainterPathStroker stroker;
        stroker.setWidth(side * 0.13);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        const QRectF inner = disc.adjusted(side * 0.26, side * 0.3, -side * 0.26, -side * 0.3);
        painter.fillPath(circle.subtracted(stroker.createStroke(checkPath(inner))), color);
        break;
    }
    case Kind::checkmark:
        painter.setPen(roundPen(color, side * 0.2));
        painter.drawPath(checkPath(box.adjusted(side * 0.1, side * 0.1, -side * 0.1, -side * 0.1)));
        break;
    case Kind::arrowsInward: {
        // Two arrows meeting in the middle: from the top left and from the bottom right.
        painter.setPen(roundPen(color, side * 0.11));
        QPainterPath path(at(box, 0.1, 0.1));
        path.lineTo(at(box, 0.43, 0.43));
        path.moveTo(at(box, 0.43, 0.18));
        path.lineTo(at(box, 0.43, 0.43));
        path.lineTo(at(box, 0.18, 0.43));
        path.moveTo(at(box, 0.9, 0.9));
        path.lineTo(at(box, 0.57, 0.57));
        path.moveTo(at(box, 0.57, 0.82));
        path.lineTo(at(box, 0.57, 0.57));
        path.lineTo(at(box, 0.82, 0.57));
        painter.drawPath(path);
        break;
    }
    case Kind::eyeSlash: {
        painter.setPen(roundPen(color, side * 0.1));
        QPainterPath eye(at(box, 0.05, 0.5));
        eye.quadTo(at(box, 0.5, -0.12), at(box, 0.95, 0.5));
        eye.quadTo(at(box, 0.5, 1.12), at(box, 0.05, 0.5));
        painter.drawPath(eye);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(box.center(), side * 0.17, side * 0.17);
        painter.setPen(roundPen(color, side * 0.1));
        painter.drawLine(at(box, 0.14, 0.02), at(box, 0.86, 0.98));
        break;
    }
    case Kind::spinner: {
        // An indeterminate progress wheel, drawn still: eight spokes fading round the circle.
        constexpr int spokes = 8;
        const QPointF center = box.center();
        for (int i = 0; i < spokes; ++i) {
            const double angle = 2 * std::numbers::pi * i / spokes;
            const QPointF direction(std::sin(angle), -std::cos(angle));
            QColor spoke = color;
            spoke.setAlphaF(color.alphaF() * static_cast<float>(1.0 - 0.8 * i / spokes));
            painter.setPen(roundPen(spoke, side * 0.12));
            painter.drawLine(center + direction * side * 0.2, center + direction * side * 0.45);
        }
        break;
    }
    }
    painter.restore();
}

} // namespace pellam
