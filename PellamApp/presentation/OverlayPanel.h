#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QPointer>
#include <QWidget>

#include "SheetPlacement.h"
#include "platform/Workspace.h"

class QPropertyAnimation;
class QPainter;
class QScreen;

namespace pellam {

// A click-through floating panel that never takes focus: frameless, above other windows, translucent,
// ignored by the window list and the task bar. It fades itself in and out. Its content is drawn by a
// painter callback set by its owner.
class OverlayPanel : public QWidget {
    Q_OBJECT

public:
    using Painter = std::function<void(QPainter&)>;

    explicit OverlayPanel(QWidget* parent = nullptr);
    ~OverlayPanel() override;

    void setContent(Painter painter);
    // Places the panel at a frame in bottom-left global coordinates and repaints at once.
    void setFrame(const SheetPlacement::Rect& frame);

    void present(bool animated);
    void dismiss(bool animated);
    bool isFadingOut() const;

    // The screen the user works on: the one holding the largest part of the window in front (as the
    // workspace gives it), else the one holding `place` (bottom-left global coordinates; the pointer's
    // place, where it is known), else the primary screen; absent only without screens.
    static QScreen* activeScreen(const std::optional<platform::WindowFrame>& frontWindow,
                                 const std::optional<SheetPlacement::Point>& place = mouseLocation());
    // The screen under the mouse pointer, else the primary screen; absent only without screens.
    static QScreen* screenWithPointer();
    // True when the point, in bottom-left global coordinates, lies on the screen.
    static bool holds(const QScreen& screen, SheetPlacement::Point point);
    // A screen's visible frame in bottom-left global coordinates.
    static SheetPlacement::Rect visibleFrame(const QScreen& screen);
    // The mouse location in bottom-left global coordinates; absent where the program cannot know it: in a
    // Wayland session its windows go through XWayland, which sees the pointer only over X windows.
    static std::optional<SheetPlacement::Point> mouseLocation();
    // The height of the first screen, which turns top-left coordinates into bottom-left ones and back;
    // 0 without screens.
    static double firstScreenHeight();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static bool pointerKnown();
    Painter painter_;
    std::unique_ptr<QPropertyAnimation> fade_;
    bool fadingOut_ = false;
};

} // namespace pellam
