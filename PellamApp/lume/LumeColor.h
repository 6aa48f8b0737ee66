#pragma once

#include <QColor>

#include "Color.h"

namespace pellam {

// A palette colour for painting.
inline QColor toQColor(const Color& color) {
    return QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
                            static_cast<float>(color.blue), static_cast<float>(color.opacity));
}

// The same colour with its opacity multiplied by `factor`.
inline Color withOpacity(Color color, double factor) {
    color.opacity *= factor;
    return color;
}

} // namespace pellam
