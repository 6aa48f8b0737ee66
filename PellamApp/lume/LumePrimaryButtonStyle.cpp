#include "LumePrimaryButtonStyle.h"

#include <QPainter>

#include "LumeButtonPainter.h"
#include "LumeColor.h"
#include "LumeFocusRing.h"

namespace pellam {

namespace {

Lume::AdaptiveColor fixed(Color color) {
    return Lume::adaptive(color, color);
}

} // namespace

LumePrimaryButtonStyle::LumePrimaryButtonStyle(std::optional<Lume::AdaptiveColor> fill,
                                               std::optional<Lume::AdaptiveColor> hoverFill,
                                               std::optional<Lume::AdaptiveColor> foreground,
                                               bool destructive, Size size, bool fullWidth,
                                               std::optional<Lume::AdaptiveColor> focusTint)
    : fill(fill.value_or(destructive ? fixed(Lume::destructiveFill) : Lume::accentButton)),
      hoverFill(
          hoverFill.value_or(destructive ? fixed(Lume::destructiveFillHover) : Lume::accentButtonHover)),
      foreground(foreground.value_or(destructive ? fixed(Color{1, 1, 1, 1}) : Lume::onAccent)), size(size),
      fullWidth(fullWidth), focusTint(focusTint) {}

Lume::AdaptiveColor LumePrimaryButtonStyle::background(const State& state) const {
    return state.hovered ? hoverFill : fill;
}

double LumePrimaryButtonStyle::opacity(const State& state) {
    if (!state.enabled)
        return 0.45;
    return state.pressed ? 0.85 : 1;
}

double LumePrimaryButtonStyle::scale(const State& state) {
    return state.pressed && !Lume::Motion::reduced() ? 0.985 : 1;
}

QSizeF LumePrimaryButtonStyle::sizeFor(const QString& label) const {
    return LumeButtonPainter::sizeFor(
        label, LumeButtonPainter::metrics(size == Size::large, LumeFont::Weight::semibold));
}

void LumePrimaryButtonStyle::paint(QPainter& painter, const QRectF& bounds, const QString& label,
                                   const State& state) const {
    LumeButtonPainter::Face face;
    face.metrics = LumeButtonPainter::metrics(size == Size::large, LumeFont::Weight::semibold);
    face.fill = background(state).resolved();
    face.foreground = foreground.resolved();
    face.opacity = opacity(state);
    face.scale = scale(state);
    LumeButtonPainter::paint(painter, bounds, label, face);
    LumeFocusRing{state.focused, cornerRadius, focusTint.value_or(Lume::accentText)}.paint(painter, bounds);
}

} // namespace pellam
