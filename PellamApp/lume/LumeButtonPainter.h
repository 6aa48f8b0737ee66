#pragma once

#include <optional>

#include <QRectF>
#include <QSizeF>
#include <QString>

#include "Color.h"
#include "LumeFont.h"

class QPainter;

namespace pellam {

// What the primary and secondary buttons share: their type and paddings by size, and the face drawn
// in a radius-11 rounded rectangle.
class LumeButtonPainter {
public:
    struct Metrics {
        double fontSize = 0;
        LumeFont::Weight weight = LumeFont::Weight::regular;
        double horizontalPadding = 0;
        double verticalPadding = 0;
    };

    struct Face {
        Metrics metrics;
        Color fill;
        Color foreground;
        std::optional<Color> border; // a 1-point inner border
        double opacity = 1;
        double scale = 1;
    };

    // The callout size (12) with paddings 16 and 6, or for large buttons the body size (13) with 20 and 9.
    static Metrics metrics(bool large, LumeFont::Weight weight);
    static QSizeF sizeFor(const QString& label, const Metrics& metrics);
    static void paint(QPainter& painter, const QRectF& bounds, const QString& label, const Face& face);
};

} // namespace pellam
