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
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillPath(shape, fill);
    painter.restore();
}

} // namespace pellam
