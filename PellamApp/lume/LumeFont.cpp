#include "LumeFont.h"

#include <cmath>

#include <QGuiApplication>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

namespace pellam {

namespace {

QFont::Weight qtWeight(LumeFont::Weight weight) {
    switch (weight) {
    case LumeFont::Weight::medium:
        return QFont::Medium;
    case LumeFont::Weight::semibold:
        return QFont::DemiBold;
    case LumeFont::Weight::bold:
        return QFont::Bold;
    case LumeFont::Weight::regular:
        break;
    }
    return QFont::Normal;
}

// The smallest of 1, 2 and 4 that makes the size whole; quarter points are as fine as it goes.
int multipleFor(double size) {
    for (const int multiple : {1, 2}) {
        const double scaled = size * multiple;
        if (std::abs(scaled - std::round(scaled)) < 1e-6)
            return multiple;
    }
    return 4;
}

QFont fontAt(double size, LumeFont::Weight weight, double tracking, int multiple) {
    QFont font = QGuiApplication::font();
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size * multiple))));
    font.setWeight(qtWeight(weight));
    font.setStyle(QFont::StyleNormal);
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking * multiple);
    return font;
}

} // namespace

LumeFont::LumeFont(double size, Weight weight, double tracking)
    : size_(size), scale_(1.0 / multipleFor(size)), font_(fontAt(size, weight, tracking, multipleFor(size))),
      metrics_(font_) {}

QString LumeFont::elided(const QString& text, double width) const {
    if (this->width(text) <= width)
        return text;
    return metrics_.elidedText(text, Qt::ElideRight, width / scale_);
}

LumeFont::Shaped LumeFont::shape(const QString& text) const {
    QTextLayout layout(text, font_);
    layout.setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return {};
    }
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    return {layout.glyphRuns(), line.horizontalAdvance() * scale_, line.ascent()};
}

void LumeFont::enter(QPainter& painter) const {
    painter.save();
    painter.scale(scale_, scale_);
    painter.setFont(font_);
}

void LumeFont::drawAt(QPainter& painter, QPointF baseline, const Shaped& text) const {
    const QPointF origin(baseline.x() / scale_, baseline.y() / scale_ - text.lineAscent);
    for (const QGlyphRun& run : text.runs)
        painter.drawGlyphRun(origin, run);
}

void LumeFont::leave(QPainter& painter) {
    painter.restore();
}

void LumeFont::draw(QPainter& painter, QPointF baseline, const QString& text) const {
    enter(painter);
    painter.drawText(baseline / scale_, text);
    leave(painter);
}

} // namespace pellam
