#include "LumeSlider.h"

#include <algorithm>
#include <cmath>

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "DesktopPreferences.h"
#include "Lume.h"
#include "LumeAccessibleFactory.h"
#include "LumeColor.h"
#include "LumeFocusRing.h"

namespace pellam {

namespace {

const Lume::AdaptiveColor emptyTrack = Lume::adaptive({0, 0, 0, 0.12}, {1, 1, 1, 0.18});

// Steps add up with binary noise (0.1 + 4 × 0.05 is 0.30000000000000004); values are kept to nine places.
double tidy(double value) {
    return std::round(value * 1e9) / 1e9;
}

} // namespace

LumeSlider::LumeSlider(double minimum, double maximum, double step, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), minimum_(minimum), step_(step) {
    LumeAccessibleFactory::install();
    setRange(0, static_cast<int>(std::lround((maximum - minimum) / step)));
    setSingleStep(1);
    setPageStep(4);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractSlider::valueChanged, this, [this] {
        update();
        if (quiet_)
            return;
        emit moved(current());
        if (!isSliderDown())
            emit committed(current());
    });
    connect(this, &QAbstractSlider::sliderReleased, this, [this] { emit committed(current()); });
    connect(&DesktopPreferences::shared(), &DesktopPreferences::changed, this, qOverload<>(&QWidget::update));
}

double LumeSlider::current() const {
    return tidy(minimum_ + value() * step_);
}

void LumeSlider::setCurrent(double value) {
    quiet_ = true;
    setValue(static_cast<int>(std::lround((value - minimum_) / step_)));
    quiet_ = false;
}

QString LumeSlider::valueText() const {
    return valueText_.isEmpty() ? QString::number(current()) : valueText_;
}

void LumeSlider::setValueText(const QString& text) {
    if (text == valueText_)
        return;
    valueText_ = text;
    QAccessibleValueChangeEvent change(this, current());
    QAccessible::updateAccessibility(&change);
}

QRectF LumeSlider::knob() const {
    const double ring = LumeFocusRing::outset;
    const double travel = width() - 2 * ring - knobDiameter;
    const double fraction = maximum() > 0 ? static_cast<double>(value()) / maximum() : 0;
    return {ring + travel * fraction, (height() - knobDiameter) / 2, knobDiameter, knobDiameter};
}

QSize LumeSlider::sizeHint() const {
    const int ring = static_cast<int>(2 * LumeFocusRing::outset);
    return {200, static_cast<int>(knobDiameter) + ring};
}

QSize LumeSlider::minimumSizeHint() const {
    const int ring = static_cast<int>(2 * LumeFocusRing::outset);
    return {static_cast<int>(3 * knobDiameter) + ring, static_cast<int>(knobDiameter) + ring};
}

int LumeSlider::stepAt(double x) const {
    const double ring = LumeFocusRing::outset;
    const double travel = width() - 2 * ring - knobDiameter;
    if (travel <= 0)
        return value();
    const double fraction = (x - ring - knobDiameter / 2) / travel;
    return std::clamp(static_cast<int>(std::lround(fraction * maximum())), 0, maximum());
}

bool LumeSlider::event(QEvent* event) {
    const bool changed = focus_.observe(*event);
    const bool handled = QSlider::event(event);
    if (changed)
        update();
    return handled;
}

// Every press is a drag, whether it starts on the knob or on the track: the knob jumps under the pointer
// and follows it until the button is let go, and only then is the value chosen.
void LumeSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    setSliderDown(true);
    setSliderPosition(stepAt(event->position().x()));
    event->accept();
}

void LumeSlider::mouseMoveEvent(QMouseEvent* event) {
    if (!isSliderDown()) {
        event->ignore();
        return;
    }
    setSliderPosition(stepAt(event->position().x()));
    event->accept();
}

void LumeSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (!isSliderDown() || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    setSliderPosition(stepAt(event->position().x()));
    setSliderDown(false);
    event->accept();
}

void LumeSlider::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

void LumeSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (!isEnabled())
        painter.setOpacity(0.45);
    const QRectF knob = this->knob();
    const double ring = LumeFocusRing::outset;
    const QRectF track(ring + knobDiameter / 2, (height() - trackHeight) / 2,
                       width() - 2 * ring - knobDiameter, trackHeight);
    QPainterPath whole;
    whole.addRoundedRect(track, trackHeight / 2, trackHeight / 2);
    painter.fillPath(whole, toQColor(emptyTrack.resolved()));
    QPainterPath filled;
    filled.addRoundedRect(QRectF(track.topLeft(), QPointF(knob.center().x(), track.bottom())),
                          trackHeight / 2, trackHeight / 2);
    painter.fillPath(filled, toQColor(Lume::accent.resolved()));

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.1f));
    painter.drawEllipse(knob.translated(0, 0.75).adjusted(-0.5, -0.5, 0.5, 0.5));
    painter.setBrush(Qt::white);
    painter.setPen(QPen(toQColor(Lume::hairline.resolved()), 1));
    painter.drawEllipse(knob.adjusted(0.5, 0.5, -0.5, -0.5));

    LumeFocusRing{focusRingVisible(), knobDiameter / 2, Lume::accentText}.paint(painter, knob);
}

} // namespace pellam
