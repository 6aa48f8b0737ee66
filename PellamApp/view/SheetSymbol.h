#pragma once

#include <QColor>
#include <QRectF>
#include <QSizeF>

class QPainter;

namespace pellam {

// The small line symbols of the sheet, drawn as paths so they stay crisp at any size.
class SheetSymbol {
public:
    enum class Kind {
        checkmarkCircleFill, // a learned count
        checkmark,           // a learned row
        arrowsInward,        // sections left out for lack of room
        eyeSlash,            // menus that could not be read
        spinner,             // menus still being read
    };

    // The symbol's box beside text of this size.
    static QSizeF size(Kind kind, double fontSize);
    static void paint(QPainter& painter, Kind kind, const QRectF& box, const QColor& color);
};

} // namespace pellam
