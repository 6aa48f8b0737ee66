#pragma once

#include <QRectF>
#include <QSizeF>

#include "Lume.h"

class QPainter;

namespace pellam {

// A card behind grouped content: a rounded surface with a hairline border, and when elevated a soft
// shadow below it.
struct LumeCardModifier {
    static constexpr double cornerRadius = Lume::Radius::card;
    static constexpr double shadowRadius = 10;
    static constexpr double shadowOffset = 4; // downwards

    double padding = Lume::Space::x4;
    Lume::AdaptiveColor surface = Lume::card;
    bool elevated = false;

    QSizeF sizeFor(const QSizeF& content) const { return content + QSizeF(2 * padding, 2 * padding); }
    QRectF contentRect(const QRectF& card) const {
        return card.adjusted(padding, padding, -padding, -padding);
    }
    // Draws the card; an elevated card's shadow reaches shadowRadius beyond it.
    void paint(QPainter& painter, const QRectF& card) const;
};

} // namespace pellam
