#pragma once

#include <functional>

#include <QWidget>

namespace pellam {

class LumeButton;

// The content of the window that greets a first start without accessibility: what Pellam does in one
// line, the one thing it needs and the button that turns it on, that shortcut data stays on the computer,
// that Pellam starts at login when it does, and that the window closes itself once access is there. The key
// cap and the sentence name Ctrl, the desktop's default trigger, whatever trigger is set.
class WelcomeView : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 460;

    explicit WelcomeView(std::function<void()> onGrant, QWidget* parent = nullptr);

    LumeButton* grantButton() const { return grant_; }

private:
    LumeButton* grant_;
};

} // namespace pellam
