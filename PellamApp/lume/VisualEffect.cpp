#include "VisualEffect.h"

#include <QPainter>
#include <QPainterPath>

namespace pellam {

namespace {

// The heads-up-display material seen over an unknown desktop: a dark, mostly opaque grey.
constexpr double materialRed = 28 / 255.0, materialGreen = 28 / 255.0, materialBlue = 30 / 255.0;
constexpr double materialOpacity = 0.9;

} // namespace

void VisualEffect::paint(QPainter& painter, const QRectF& rect) const {
    // The scrim over the material, composed here so the large shape is filled once.
    const double opacity = scrim + materialOpacity * (1 - scrim);
    const double material = opacity > 0 ? materialOpacity * (1 - scrim) / opacity : 0;
    const QColor fill = QColor::fromRgbF(
        static_cast<float>(materialRed * material), static_cast<float>(materialGreen * material),
        static_cast<float>(materialBlue * material), static_cast<float>(opacity));
    QPainterPath shape;
    shape.addRoundedRect(rect, cornerRadius, cornerRadius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The material is the first thing drawn on a cleared surface: copying the colour in is the same
    // picture as blending it, at a fraction of the cost on a screen-sized sheet.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillPath(shape, fill);
    painter.restore();
}

} // namespace pellam
