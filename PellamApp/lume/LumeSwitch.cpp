#include "LumeSwitch.h"

#include <cmath>

#include <QPainter>
#include <QPainterPath>

#include "DesktopPreferences.h"
#include "Lume.h"
#include "LumeColor.h"
#include "LumeFocusRing.h"

namespace pellam {

namespace {

// The track while off: the label colour faintly, so it shows on the card in either appearance.
const Lume::AdaptiveColor offTrack = Lume::adaptive({0, 0, 0, 0.12}, {1, 1, 1, 0.18});

Color mix(Color from, Color to, double t) {
    return {from.red + (to.red - from.red) * t, from.green + (to.green - from.green) * t,
            from.blue + (to.blue - from.blue) * t, from.opacity + (to.opacity - from.opacity) * t};
}

} // namespace

LumeSwitch::LumeSwitch(QWidget* parent) : QCheckBox(parent) {
    setFocusPolicy(Qt::TabFocus);
    knob_.setStartValue(0.0);
    knob_.setEndValue(1.0);
    knob_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&knob_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        knob_.stop();
        knob_.setDirection(on ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
        if (const auto curve = Lume::Motion::fast()) {
            knob_.setDuration(static_cast<int>(curve->duration * 1000));
            knob_.start();
        }
        update();
    });
    connect(&DesktopPreferences::shared(), &DesktopPreferences::changed, this, qOverload<>(&QWidget::update));
}

QRectF LumeSwitch::track() const {
    const double ring = LumeFocusRing::outset;
    return {ring, (height() - trackHeight) / 2, trackWidth, trackHeight};
}

QSize LumeSwitch::sizeHint() const {
    const double ring = 2 * LumeFocusRing::outset;
    return {static_cast<int>(std::ceil(trackWidth + ring)), static_cast<int>(std::ceil(trackHeight + ring))};
}

bool LumeSwitch::event(QEvent* event) {
    const bool changed = focus_.observe(*event);
    const bool handled = QCheckBox::event(event);
    if (changed)
        update();
    return handled;
}

bool LumeSwitch::hitButton(const QPoint& position) const {
    return rect().contains(position);
}

void LumeSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (!isEnabled())
        painter.setOpacity(0.45);
    const double on = knob_.state() == QAbstractAnimation::Running ? knob_.currentValue().toDouble()
                                                                   : (isChecked() ? 1.0 : 0.0);
    const QRectF bounds = track();
    const double radius = trackHeight / 2;
    QPainterPath shape;
    shape.addRoundedRect(bounds, radius, radius);
    painter.fillPath(shape, toQColor(mix(offTrack.resolved(), Lume::accent.resolved(), on)));

    const double diameter = trackHeight - 2 * knobInset;
    const double travel = trackWidth - 2 * knobInset - diameter;
    const QRectF knob(bounds.left() + knobInset + travel * on, bounds.top() + knobInset, diameter, diameter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.12f));
    painter.drawEllipse(knob.translated(0, 0.5).adjusted(-0.5, -0.5, 0.5, 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knob);

    LumeFocusRing{focusRingVisible(), radius, Lume::accentText}.paint(painter, bounds);
}

} // namespace pellam
