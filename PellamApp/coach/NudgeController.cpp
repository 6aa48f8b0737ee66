#include "NudgeController.h"

#include <QImage>
#include <QPainter>

#include "presentation/OverlayPanel.h"

namespace pellam {

namespace {

constexpr double toastPointerGap = 18;
constexpr double toastInset = 14;

} // namespace

NudgeController::NudgeController(std::chrono::milliseconds duration, platform::Workspace* workspace)
    : workspace_(workspace) {
    // A coarse timer may end the toast up to 5 % early or late, or ignore a restart within its slack.
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setSingleShot(true);
    timer_.setInterval(duration);
    // The timer is a member, so it cannot fire into a controller that is gone.
    QObject::connect(&timer_, &QTimer::timeout, [this] { hide(); });
}

NudgeController::~NudgeController() = default;

void NudgeController::show(const std::string& title, const KeyCombo& combo, NudgeView::Kind kind) {
    QScreen* screen =
        OverlayPanel::activeScreen(workspace_ ? workspace_->frontmostWindowFrame() : std::nullopt);
    if (screen == nullptr)
        return;
    auto view = std::make_shared<NudgeView>(title, combo, kind);
    const QSizeF size = view->size();

    if (!panel_)
        panel_ = std::make_unique<OverlayPanel>();
    // The panel keeps its own reference, so the content outlives a later replacement of view_.
    panel_->setContent([view](QPainter& painter) { view->paint(painter); });
    view_ = std::move(view);

    const auto visible = OverlayPanel::visibleFrame(*screen);
    // Where nobody knows the pointer's place, or it is on another screen, the toast takes the middle of the
    // screen the user works on.
    auto pointer = OverlayPanel::mouseLocation();
    if (pointer && !OverlayPanel::holds(*screen, *pointer))
        pointer.reset();
    const SheetPlacement::Point at = pointer
                                         ? origin(size.width(), size.height(), visible, *pointer)
                                         : SheetPlacement::centerOrigin(size.width(), size.height(), visible);
    panel_->setFrame({at.x, at.y, size.width(), size.height()});
    // A toast shown while the last one still fades out (a key press hides it and brings the graduation
    // toast in the same step) stays: the panel cancels the fade-out.
    panel_->present(true);
    announcer_.announce(view_->announcement());
    timer_.start();
}

void NudgeController::hide() {
    timer_.stop();
    if (panel_) {
        panel_->dismiss(true);
        announcer_.withdraw();
    }
}

void NudgeController::prepare() {
    if (!panel_)
        panel_ = std::make_unique<OverlayPanel>();
    panel_->winId();
    const NudgeView sample("Save", KeyCombo(KeyCombo::Modifiers::control, "S"), NudgeView::Teach{3});
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    sample.paint(painter);
}

SheetPlacement::Point NudgeController::origin(double width, double height,
                                              const SheetPlacement::Rect& visible,
                                              SheetPlacement::Point pointer) {
    double x = pointer.x + toastPointerGap;
    double y = pointer.y - height - toastPointerGap;
    if (visible.maxX() - toastInset < x + width)
        x = pointer.x - width - toastPointerGap;
    if (x < visible.minX() + toastInset)
        x = visible.minX() + toastInset;
    if (y < visible.minY() + toastInset)
        y = pointer.y + toastPointerGap;
    if (y + height > visible.maxY() - toastInset)
        y = visible.maxY() - height - toastInset;
    return {x, y};
}

} // namespace pellam
