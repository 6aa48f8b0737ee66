#include "Keycap.h"

#include <algorithm>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>

#include "Sheet.h"
#include "lume/LumeColor.h"

namespace pellam {

Keycap::Keycap(std::string label, bool dimmed, SheetDensity density)
    : label(std::move(label)), dimmed(dimmed), density(density) {}

LumeFont Keycap::font(const SheetDensity& density) {
    return LumeFont(density.capFontSize, LumeFont::Weight::semibold);
}

std::size_t Keycap::characterCount(const QString& text) {
    bool ascii = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return static_cast<std::size_t>(text.size());
    std::size_t count = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QSizeF Keycap::sizeFor(const QString& label, double labelWidth, const SheetDensity& density) {
    const double padding = characterCount(label) >= 2 ? 5 : 0;
    return {std::max(density.capHeight, labelWidth + 2 * padding), density.capHeight};
}

QSizeF Keycap::size() const {
    const QString text = QString::fromStdString(label);
    return sizeFor(text, font(density).width(text), density);
}

void Keycap::drawFace(QPainter& painter, const QRectF& frame, bool dimmed, const SheetDensity& density) {
    const double corner = density.capCorner;
    QPainterPath shape;
    shape.addRoundedRect(frame, corner, corner);
    painter.fillPath(shape, toQColor(withOpacity(Sheet::keyFill, dimmed ? 0.4 : 1)));

    // A light edge that fades downwards, drawn just inside the cap.
    QLinearGradient edge(frame.topLeft(), frame.bottomLeft());
    edge.setColorAt(0, QColor::fromRgbF(1, 1, 1, dimmed ? 0.07f : 0.17f));
    edge.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0.03f));
    painter.setPen(QPen(QBrush(edge), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), corner - 0.5, corner - 0.5);
}

QPointF Keycap::labelOrigin(const QRectF& frame, double labelWidth, const LumeFont& font) {
    return {frame.center().x() - labelWidth / 2, frame.center().y() + (font.ascent() - font.descent()) / 2};
}

Color Keycap::labelColor(bool dimmed) {
    return dimmed ? Sheet::inkDim : Sheet::inkKey;
}

void Keycap::paint(QPainter& painter, QPointF origin) const {
    const QString text = QString::fromStdString(label);
    const LumeFont capFont = font(density);
    const double width = capFont.width(text);
    const QRectF frame(origin, sizeFor(text, width, density));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    drawFace(painter, frame, dimmed, density);
    painter.setPen(toQColor(labelColor(dimmed)));
    capFont.draw(painter, labelOrigin(frame, width, capFont), text);
    painter.restore();
}

} // namespace pellam
