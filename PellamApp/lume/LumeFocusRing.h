#pragma once

#include <QRectF>

#include "Lume.h"

class QPainter;

namespace pellam {

// The keyboard-focus ring of a control: a rounded outline 3 points outside the control's bounds. It is
// only drawn, so it never takes a click.
struct LumeFocusRing {
    static constexpr double outset = 3;
    static constexpr double lineWidth = 2.5;

    bool visible = false;
    double radius = Lume::Radius::control; // the control's corner radius
    Lume::AdaptiveColor tint = Lume::accentText;

    // The area the ring covers around a control with these bounds.
    static QRectF bounds(const QRectF& control) { return control.adjusted(-outset, -outset, outset, outset); }
    void paint(QPainter& painter, const QRectF& control) const;
};

} // namespace pellam
