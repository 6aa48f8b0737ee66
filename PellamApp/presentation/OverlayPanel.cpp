#include "OverlayPanel.h"

#include <algorithm>

#include <QAccessible>
#include <QAccessibleObject>
#include <QCursor>
#include <QEasingCurve>
#include <QGuiApplication>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QtMath>

#include "lume/DesktopPreferences.h"
#include "presentation/ActiveScreen.h"

namespace pellam {

namespace {

constexpr int fadeInMilliseconds = 110;
constexpr int fadeOutMilliseconds = 90;

QEasingCurve cubicBezier(QPointF first, QPointF second) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(first, second, QPointF(1, 1));
    return curve;
}
// The standard ease-out and ease-in timing curves.
QEasingCurve easeOut() {
    return cubicBezier(QPointF(0, 0), QPointF(0.58, 1));
}
QEasingCurve easeIn() {
    return cubicBezier(QPointF(0.42, 0), QPointF(1, 1));
}

ActiveScreen::Screen describe(const QScreen& screen) {
    const QRect geometry = screen.geometry();
    return {{double(geometry.x()), double(geometry.y()), double(geometry.width()), double(geometry.height())},
            screen.devicePixelRatio()};
}

// Screen readers skip the panel: its content is a picture of shortcuts the menus already expose, and it
// comes and goes with a held key. No role, no text, no children, never showing.
class HiddenPanelAccessible final : public QAccessibleObject {
public:
    explicit HiddenPanelAccessible(QObject* panel) : QAccessibleObject(panel) {}

    QWindow* window() const override {
        auto* widget = qobject_cast<QWidget*>(object());
        return widget ? widget->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(qApp); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text) const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::NoRole; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = true;
        return state;
    }
};

QAccessibleInterface* hiddenPanelFactory(const QString&, QObject* object) {
    if (qobject_cast<OverlayPanel*>(object) != nullptr) {
        return new HiddenPanelAccessible(object);
    }
    return nullptr;
}

bool reduceMotion() {
    return DesktopPreferences::shared().reduceMotion();
}

} // namespace

OverlayPanel::OverlayPanel(QWidget* parent)
    // Bypassing the window manager keeps the panel above every window, off the task bar and pagers,
    // on every desktop, and out of focus; the empty input shape lets clicks through to what is below.
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint |
                          Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint),
      fade_(std::make_unique<QPropertyAnimation>(this, "windowOpacity")) {
    static const bool accessibleFactoryInstalled = (QAccessible::installFactory(hiddenPanelFactory), true);
    (void)accessibleFactoryInstalled;

    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 100, 100);

    connect(fade_.get(), &QPropertyAnimation::finished, this, [this] {
        // Only a fade-out that ran to its end removes the panel; a show in between cleared the flag.
        if (fadingOut_) {
            fadingOut_ = false;
            hide();
        }
    });
}

OverlayPanel::~OverlayPanel() {
    fadingOut_ = false;
    fade_->stop();
}

void OverlayPanel::setContent(Painter painter) {
    painter_ = std::move(painter);
    update();
}

void OverlayPanel::setFrame(const SheetPlacement::Rect& frame) {
    const double top = firstScreenHeight() - frame.y - frame.height;
    setGeometry(QRect(qRound(frame.x), qRound(top), qCeil(frame.width), qCeil(frame.height)));
    if (isVisible()) {
        repaint();
    }
}

void OverlayPanel::present(bool animated) {
    if (fadingOut_) {
        // A show during the fade-out wins: the panel stays, fully opaque, and the fade's end no longer
        // removes it.
        fadingOut_ = false;
        fade_->stop();
        setWindowOpacity(1);
        raise();
        return;
    }
    if (isVisible()) {
        return;
    }
    // Read once: reading again before the fade could leave the panel shown at alpha 0.
    const bool animate = animated && !reduceMotion();
    fade_->stop();
    setWindowOpacity(animate ? 0 : 1);
    show();
    raise();
    if (animate) {
        fade_->setDuration(fadeInMilliseconds);
        fade_->setEasingCurve(easeOut());
        fade_->setStartValue(0.0);
        fade_->setEndValue(1.0);
        fade_->start();
    }
}

void OverlayPanel::dismiss(bool animated) {
    if (!isVisible()) {
        return;
    }
    if (!animated || reduceMotion()) {
        fadingOut_ = false;
        fade_->stop();
        hide();
        return;
    }
    if (fadingOut_) {
        return; // already on its way out
    }
    fade_->stop(); // a fade-in still running
    fadingOut_ = true;
    fade_->setDuration(fadeOutMilliseconds);
    fade_->setEasingCurve(easeIn());
    fade_->setStartValue(windowOpacity());
    fade_->setEndValue(0.0);
    fade_->start();
}

bool OverlayPanel::isFadingOut() const {
    return fadingOut_;
}

QScreen* OverlayPanel::activeScreen(const std::optional<platform::WindowFrame>& frontWindow,
                                    const std::optional<SheetPlacement::Point>& place) {
    const auto screens = QGuiApplication::screens();
    std::vector<ActiveScreen::Screen> described;
    for (const QScreen* screen : screens) {
        described.push_back(describe(*screen));
    }
    const auto primary = std::max<qsizetype>(0, screens.indexOf(QGuiApplication::primaryScreen()));
    std::optional<SheetPlacement::Point> topLeft;
    if (place) {
        topLeft = SheetPlacement::Point{place->x, firstScreenHeight() - place->y};
    }
    const auto chosen = ActiveScreen::choose(described, std::size_t(primary), frontWindow, topLeft);
    return chosen ? screens.at(qsizetype(*chosen)) : nullptr;
}

QScreen* OverlayPanel::screenWithPointer() {
    return activeScreen(std::nullopt);
}

bool OverlayPanel::holds(const QScreen& screen, SheetPlacement::Point point) {
    return ActiveScreen::holds(describe(screen), {point.x, firstScreenHeight() - point.y});
}

SheetPlacement::Rect OverlayPanel::visibleFrame(const QScreen& screen) {
    const QRect visible = screen.availableGeometry();
    return SheetPlacement::fromTopLeft(visible.x(), visible.y(), visible.width(), visible.height(),
                                       firstScreenHeight());
}

std::optional<SheetPlacement::Point> OverlayPanel::mouseLocation() {
    if (!pointerKnown()) {
        return std::nullopt;
    }
    const QPoint pointer = QCursor::pos();
    return SheetPlacement::Point{static_cast<double>(pointer.x()), firstScreenHeight() - pointer.y()};
}

bool OverlayPanel::pointerKnown() {
    // A Wayland session, as the login manager or the compositor announce it.
    const QString session = qEnvironmentVariable("XDG_SESSION_TYPE");
    const bool wayland =
        session == "wayland" || (session != "x11" && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
    return !(wayland && QGuiApplication::platformName() == "xcb");
}

double OverlayPanel::firstScreenHeight() {
    const auto screens = QGuiApplication::screens();
    return screens.isEmpty() ? 0 : screens.first()->geometry().height();
}

void OverlayPanel::paintEvent(QPaintEvent*) {
    if (!painter_) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter_(painter);
}

} // namespace pellam
