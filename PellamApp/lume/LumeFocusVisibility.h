#pragma once

class QEvent;

namespace pellam {

// Whether a control shows its focus ring: while it has keyboard focus that the keyboard gave it (Tab,
// Backtab, a shortcut) or that the keyboard has since been used through. Focus that a click gives shows
// no ring, as on the desktops' own controls.
class LumeFocusVisibility {
public:
    // Follows focus and key events of the control; true when the ring appeared or went.
    bool observe(const QEvent& event);
    bool visible() const { return visible_; }

private:
    bool visible_ = false;
};

} // namespace pellam
