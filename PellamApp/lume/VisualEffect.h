#pragma once

#include <QRectF>

class QPainter;

namespace pellam {

// The tinted background of the sheet and the toast. Without a blurring compositor the desktop behind
// cannot be blurred, so the material is a translucent dark fill with the scrim laid over it.
struct VisualEffect {
    enum class Material { hudWindow = 13 };

    Material material = Material::hudWindow;
    double cornerRadius = 0;
    double scrim = 0; // opacity of the black tint over the material

    void paint(QPainter& painter, const QRectF& rect) const;
};

} // namespace pellam
