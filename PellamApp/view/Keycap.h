#pragma once

#include <cstddef>
#include <string>

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include "Color.h"
#include "SheetDensity.h"
#include "lume/LumeFont.h"

class QPainter;

namespace pellam {

// One key cap: a label on a rounded key.
class Keycap {
public:
    Keycap(std::string label, bool dimmed, SheetDensity density);

    QSizeF size() const;
    void paint(QPainter& painter, QPointF origin) const;

    // The label's font for a density.
    static LumeFont font(const SheetDensity& density);
    // A cap's size from its label and the label's width in the cap font: labels of two or more
    // characters get 5 points on either side, and no cap is narrower or lower than capHeight.
    static QSizeF sizeFor(const QString& label, double labelWidth, const SheetDensity& density);
    // The key behind the label, filling `frame`.
    static void drawFace(QPainter& painter, const QRectF& frame, bool dimmed, const SheetDensity& density);
    // Where the label's baseline starts when it is centred in `frame`.
    static QPointF labelOrigin(const QRectF& frame, double labelWidth, const LumeFont& font);
    static Color labelColor(bool dimmed);
    // Characters as a reader counts them (grapheme clusters).
    static std::size_t characterCount(const QString& text);

    std::string label;
    bool dimmed;
    SheetDensity density;
};

} // namespace pellam
