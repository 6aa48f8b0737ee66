#pragma once

#include <optional>

#include <QRectF>
#include <QSizeF>
#include <QString>

#include "Lume.h"

class QPainter;

namespace pellam {

// The filled button of a window's main action. A painter: the button that uses it supplies the label,
// its bounds and its state, and animates state changes with Lume::Motion::fast().
class LumePrimaryButtonStyle {
public:
    enum class Size { regular, large };

    struct State {
        bool enabled = true;
        bool hovered = false;
        bool pressed = false;
        bool focused = false;
    };

    static constexpr double cornerRadius = Lume::Radius::control;

    // Absent colours take the defaults of the variant: the accent fills and the on-accent text, or for
    // a destructive button the destructive fills and white.
    explicit LumePrimaryButtonStyle(std::optional<Lume::AdaptiveColor> fill = {},
                                    std::optional<Lume::AdaptiveColor> hoverFill = {},
                                    std::optional<Lume::AdaptiveColor> foreground = {},
                                    bool destructive = false, Size size = Size::regular,
                                    bool fullWidth = false,
                                    std::optional<Lume::AdaptiveColor> focusTint = {});

    Lume::AdaptiveColor background(const State& state) const;
    static double opacity(const State& state);
    // Pressed buttons shrink a little, unless motion is reduced.
    static double scale(const State& state);

    // The natural size around a label; a full-width button takes the width it is given instead.
    QSizeF sizeFor(const QString& label) const;
    void paint(QPainter& painter, const QRectF& bounds, const QString& label, const State& state) const;

    Lume::AdaptiveColor fill;
    Lume::AdaptiveColor hoverFill;
    Lume::AdaptiveColor foreground;
    Size size;
    bool fullWidth;
    std::optional<Lume::AdaptiveColor> focusTint;
};

} // namespace pellam
