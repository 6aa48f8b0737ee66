#include "LumeSecondaryButtonStyle.h"

#include "LumeButtonPainter.h"
#include "LumeFocusRing.h"

namespace pellam {

Lume::AdaptiveColor LumeSecondaryButtonStyle::background(const State& state) {
    return state.hovered ? Lume::elev : Lume::elev2;
}

double LumeSecondaryButtonStyle::opacity(const State& state) {
    if (!state.enabled)
        return 0.45;
    return state.pressed ? 0.8 : 1;
}

QSizeF LumeSecondaryButtonStyle::sizeFor(const QString& label) const {
    return LumeButtonPainter::sizeFor(
        label, LumeButtonPainter::metrics(size == Size::large, LumeFont::Weight::medium));
}

void LumeSecondaryButtonStyle::paint(QPainter& painter, const QRectF& bounds, const QString& label,
                                     const State& state) const {
    LumeButtonPainter::Face face;
    face.metrics = LumeButtonPainter::metrics(size == Size::large, LumeFont::Weight::medium);
    face.fill = background(state).resolved();
    face.foreground = Lume::inkPrimary.resolved();
    face.border = Lume::hairline.resolved();
    face.opacity = opacity(state);
    face.scale = scale(state);
    LumeButtonPainter::paint(painter, bounds, label, face);
    LumeFocusRing{state.focused, cornerRadius, focusTint.value_or(Lume::accentText)}.paint(painter, bounds);
}

} // namespace pellam
