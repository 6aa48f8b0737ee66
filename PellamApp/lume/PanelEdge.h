#pragma once

#include <utility>
#include <vector>

#include <QColor>
#include <QPainter>
#include <QRectF>

namespace pellam {

// The two hairlines just inside a panel's rounded edge, drawn over its VisualEffect: a light one fading
// downwards, added onto the background, and an outline laid over it.
struct PanelEdge {
    // The light line's opacity at points from the top (0) to the bottom (1) of the panel.
    using Fade = std::vector<std::pair<double, float>>;

    double cornerRadius = 0; // the panel's, as given to its VisualEffect
    Fade light;
    QColor outline;
    QPainter::CompositionMode outlineMode = QPainter::CompositionMode_SourceOver;

    void paint(QPainter& painter, const QRectF& rect) const;
};

} // namespace pellam
