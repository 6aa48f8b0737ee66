#pragma once

#include <chrono>
#include <memory>
#include <string>

#include <QTimer>

#include "KeyCombo.h"
#include "NudgeAnnouncer.h"
#include "NudgeView.h"
#include "platform/Workspace.h"
#include "presentation/SheetPlacement.h"

namespace pellam {

class OverlayPanel;

// Shows the coach's toast next to the pointer, on the screen the user works on, for a short while, without
// taking focus or catching clicks, and has screen readers announce it.
class NudgeController {
public:
    static constexpr std::chrono::milliseconds defaultDuration{2600};

    // Without a workspace the pointer alone tells the screen the user works on.
    explicit NudgeController(std::chrono::milliseconds duration = defaultDuration,
                             platform::Workspace* workspace = nullptr);
    ~NudgeController();
    NudgeController(const NudgeController&) = delete;
    NudgeController& operator=(const NudgeController&) = delete;

    // Shows the toast, or replaces the one on screen, and restarts the time it stays.
    void show(const std::string& title, const KeyCombo& combo, NudgeView::Kind kind);
    // Stops the timer and fades the toast out.
    void hide();
    // Does ahead of the first toast what would make it late: the panel's window, the fonts and the
    // shaping of the toast's texts.
    void prepare();

    // Absent until the first toast was shown.
    OverlayPanel* panel() const { return panel_.get(); }
    // The toast last shown, if any.
    const NudgeView* view() const { return view_.get(); }
    // The pending auto-hide.
    const QTimer& timer() const { return timer_; }
    const NudgeAnnouncer& announcer() const { return announcer_; }

    // The toast's origin for its size, the visible frame of the pointer's screen and the pointer, all in
    // bottom-left global coordinates: right of and below the pointer, flipped to the left or above it
    // where the frame ends, and kept 14 points inside the frame.
    static SheetPlacement::Point origin(double width, double height, const SheetPlacement::Rect& visible,
                                        SheetPlacement::Point pointer);

private:
    platform::Workspace* workspace_;
    std::unique_ptr<OverlayPanel> panel_;
    std::shared_ptr<NudgeView> view_;
    NudgeAnnouncer announcer_;
    QTimer timer_;
};

} // namespace pellam
