#pragma once

#include <QRectF>

#include "Color.h"

class QPainter;

namespace pellam {

// The few symbols the windows show beside a text, drawn as shapes so they scale with the text. They
// only illustrate the text next to them, so they are drawn by that text's label and never reach screen
// readers.
struct LumeSymbol {
    enum class Kind {
        warning,   // a filled triangle with an exclamation mark
        checkmark, // a filled circle with a check mark
        lock,      // an outlined padlock
    };

    Kind kind = Kind::warning;
    Color color;

    // Draws the symbol centred in `frame`, as large as the square that fits.
    void paint(QPainter& painter, const QRectF& frame) const;
};

} // namespace pellam
