#pragma once

#include <optional>

#include <QRectF>
#include <QSizeF>
#include <QString>

#include "Lume.h"
#include "LumePrimaryButtonStyle.h"

class QPainter;

namespace pellam {

// The quiet button beside a primary one: a raised surface with a hairline border. A painter, like the
// primary style.
class LumeSecondaryButtonStyle {
public:
    using Size = LumePrimaryButtonStyle::Size;
    using State = LumePrimaryButtonStyle::State;

    static constexpr double cornerRadius = Lume::Radius::control;

    explicit LumeSecondaryButtonStyle(Size size = Size::regular, bool fullWidth = false,
                                      std::optional<Lume::AdaptiveColor> focusTint = {})
        : size(size), fullWidth(fullWidth), focusTint(focusTint) {}

    static Lume::AdaptiveColor background(const State& state);
    static double opacity(const State& state);
    static double scale(const State& state) { return LumePrimaryButtonStyle::scale(state); }

    QSizeF sizeFor(const QString& label) const;
    void paint(QPainter& painter, const QRectF& bounds, const QString& label, const State& state) const;

    Size size;
    bool fullWidth;
    std::optional<Lume::AdaptiveColor> focusTint;
};

} // namespace pellam
