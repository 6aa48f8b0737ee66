#include "PanelWindow.h"

#include <algorithm>

#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

#include "language/LocalizedRoot.h"
#include "lume/DesktopPreferences.h"
#include "lume/Lume.h"
#include "lume/LumeCloseKeys.h"
#include "lume/LumeColor.h"

namespace pellam {

PanelWindow::PanelWindow(const QString& title, LanguageSelection* language, Builder content)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint),
      scroll_(new QScrollArea(this)) {
    setWindowTitle(title);
    LumeCloseKeys::install(*this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll_);
    scroll_->setFrameShape(QFrame::NoFrame);
    // Tab goes from control to control; the area scrolls to whichever has focus.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    body_ = language != nullptr ? new LocalizedRoot(*language, std::move(content)) : content(nullptr);
    scroll_->setWidget(body_);
    // A content that changes its size (a card that comes or goes, a new language) refits the window.
    body_->installEventFilter(this);

    applyPalette();
    connect(&DesktopPreferences::shared(), &DesktopPreferences::changed, this, [this] {
        applyPalette();
        update();
    });
    fit();
}

QWidget* PanelWindow::content() const {
    if (auto* root = qobject_cast<LocalizedRoot*>(body_))
        return root->content();
    return body_;
}

void PanelWindow::applyPalette() {
    QPalette palette = this->palette();
    const QColor background = toQColor(Lume::content.resolved());
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Base, background);
    // Plain Qt widgets inside (the language picker's note) read in the window's inks too.
    palette.setColor(QPalette::WindowText, toQColor(Lume::inkPrimary.resolved()));
    palette.setColor(QPalette::Text, toQColor(Lume::inkPrimary.resolved()));
    palette.setColor(QPalette::PlaceholderText, toQColor(Lume::inkSecondary.resolved()));
    // The scroll bar's track and handle.
    palette.setColor(QPalette::Button, toQColor(Lume::elev2.resolved()));
    palette.setColor(QPalette::Mid, toQColor(Lume::elev2.resolved()));
    setPalette(palette);
    setAutoFillBackground(true);
    scroll_->viewport()->setAutoFillBackground(true);
}

void PanelWindow::fit() {
    fitPending_ = false;
    const int width = body_->sizeHint().width();
    const int height = body_->hasHeightForWidth() ? body_->heightForWidth(width) : body_->sizeHint().height();
    // The screen the window is on, and the window manager's frame (known once the window is shown).
    const QScreen* screen = this->screen();
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect();
    frame_ = frameMargins();
    const int room = screen != nullptr ? area.height() - frame_.top() - frame_.bottom() : height;
    // Taller than the screen: the window takes the screen's height and the scroll bar its own width.
    const int bar = height > room ? scroll_->verticalScrollBar()->sizeHint().width() : 0;
    // Content that fits scrolls not at all: at a fractional scale the window can come out a pixel short
    // of it, and a scroll bar would then take the content's width.
    scroll_->setVerticalScrollBarPolicy(bar > 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setFixedSize(width + bar, std::min(height, room));
    // Where the window manager has put it, or where it was put here; before that the place is not known.
    if (isVisible() && screen != nullptr && (placed_ || testAttribute(Qt::WA_Moved)))
        keepInside(area);
}

QMargins PanelWindow::frameMargins() const {
    // The platform window's own, read from the window manager when they change; the widget's are only
    // brought up to date when the window moves.
    const QWindow* handle = windowHandle();
    return handle != nullptr ? handle->frameMargins() : QMargins();
}

void PanelWindow::keepInside(const QRect& area) {
    const QSize outer = size().grownBy(frame_);
    const QPoint at = geometry().topLeft() - QPoint(frame_.left(), frame_.top());
    const QPoint inside(std::max(area.left(), std::min(at.x(), area.right() + 1 - outer.width())),
                        std::max(area.top(), std::min(at.y(), area.bottom() + 1 - outer.height())));
    if (inside != at)
        move(inside);
}

void PanelWindow::center() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));
}

void PanelWindow::present() {
    show();
    raise();
    activateWindow();
}

bool PanelWindow::event(QEvent* event) {
    if (event->type() == QEvent::Move && event->spontaneous())
        placed_ = true;
    // The window manager frames the window after it is shown and places it as it likes: the window fits
    // again with the frame it got, which is known by the time it is drawn, moved or activated.
    const bool reframed = (event->type() == QEvent::Paint || event->type() == QEvent::Move ||
                           event->type() == QEvent::WindowActivate) &&
                          frameMargins() != frame_;
    if ((event->type() == QEvent::Show || reframed) && !fitPending_) {
        fitPending_ = true;
        QMetaObject::invokeMethod(this, &PanelWindow::fit, Qt::QueuedConnection);
    }
    return QWidget::event(event);
}

bool PanelWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == body_ && event->type() == QEvent::LayoutRequest && !fitPending_) {
        // After the layout has settled: the request is handled right after this filter.
        fitPending_ = true;
        QMetaObject::invokeMethod(this, &PanelWindow::fit, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace pellam
