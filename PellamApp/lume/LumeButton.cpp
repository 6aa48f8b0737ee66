#include "LumeButton.h"

#include <cmath>

#include <QKeyEvent>
#include <QPainter>

#include "DesktopPreferences.h"
#include "LumeFocusRing.h"

namespace pellam {

namespace {

std::variant<LumePrimaryButtonStyle, LumeSecondaryButtonStyle> styleFor(LumeButton::Kind kind) {
    switch (kind) {
    case LumeButton::Kind::secondary:
        return LumeSecondaryButtonStyle();
    case LumeButton::Kind::destructive:
        return LumePrimaryButtonStyle({}, {}, {}, true);
    case LumeButton::Kind::primary:
        break;
    }
    return LumePrimaryButtonStyle();
}

bool operator==(const LumeButton::State& a, const LumeButton::State& b) {
    return a.enabled == b.enabled && a.hovered == b.hovered && a.pressed == b.pressed &&
           a.focused == b.focused;
}

} // namespace

LumeButton::LumeButton(const QString& text, Kind kind, QWidget* parent)
    : QPushButton(text, parent), kind_(kind), style_(styleFor(kind)) {
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover, true);
    shown_ = from_ = state();
    transition_.setStartValue(0.0);
    transition_.setEndValue(1.0);
    transition_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&transition_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&transition_, &QVariantAnimation::finished, this, [this] { from_ = shown_; });
    connect(this, &QAbstractButton::pressed, this, &LumeButton::stateChanged);
    connect(this, &QAbstractButton::released, this, &LumeButton::stateChanged);
    connect(&DesktopPreferences::shared(), &DesktopPreferences::changed, this, qOverload<>(&QWidget::update));
}

LumeButton::State LumeButton::state() const {
    return {isEnabled(), hovered_ && isEnabled(), isDown(), focus_.visible() && hasFocus()};
}

QRectF LumeButton::face() const {
    const double ring = LumeFocusRing::outset;
    return QRectF(rect()).adjusted(ring, ring, -ring, -ring);
}

QSize LumeButton::sizeHint() const {
    const QSizeF label = std::visit([this](const auto& style) { return style.sizeFor(text()); }, style_);
    const double ring = 2 * LumeFocusRing::outset;
    return {static_cast<int>(std::ceil(label.width() + ring)),
            static_cast<int>(std::ceil(label.height() + ring))};
}

bool LumeButton::event(QEvent* event) {
    bool changed = focus_.observe(*event);
    switch (event->type()) {
    case QEvent::HoverEnter:
        hovered_ = true;
        changed = true;
        break;
    case QEvent::HoverLeave:
        hovered_ = false;
        changed = true;
        break;
    case QEvent::EnabledChange:
        changed = true;
        break;
    default:
        break;
    }
    const bool handled = QPushButton::event(event);
    if (changed)
        stateChanged();
    return handled;
}

void LumeButton::stateChanged() {
    const State now = state();
    if (now == shown_)
        return;
    from_ = shown_;
    shown_ = now;
    transition_.stop();
    if (const auto curve = Lume::Motion::fast()) {
        transition_.setDuration(static_cast<int>(curve->duration * 1000));
        transition_.start();
    } else {
        from_ = shown_;
    }
    update();
}

void LumeButton::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !event->isAutoRepeat() && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        animateClick();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

bool LumeButton::hitButton(const QPoint& position) const {
    return face().contains(position);
}

void LumeButton::paintState(QPainter& painter, const State& state) const {
    std::visit([&](const auto& style) { style.paint(painter, face(), text(), state); }, style_);
}

void LumeButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The state that was shown fades into the new one.
    if (transition_.state() == QAbstractAnimation::Running) {
        paintState(painter, from_);
        painter.setOpacity(transition_.currentValue().toDouble());
    }
    paintState(painter, shown_);
}

} // namespace pellam
