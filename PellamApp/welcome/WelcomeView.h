#pragma once

#include <functional>

#include <QWidget>

namespace pellam {

class LumeButton;
class LumeCard;

// The content of the window that greets a first start without access: what Pellam does in one line, what
// it lacks (accessibility, with the button that turns it on, or the keyboard and mouse the session
// withholds, with how to get them), that shortcut data stays on the computer, that Pellam starts at login
// when it does, and that the window closes itself once access is there. The key cap and the sentence name
// Ctrl, the desktop's default trigger, whatever trigger is set.
class WelcomeView : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 460;

    // What keeps Pellam from running.
    struct Missing {
        bool operator==(const Missing&) const = default;
        bool accessibility = true;
        bool input = false;
    };

    explicit WelcomeView(std::function<void()> onGrant, QWidget* parent = nullptr);
    WelcomeView(std::function<void()> onGrant, Missing missing, QWidget* parent = nullptr);

    // Shows the cards for what is missing now; the window refits to the cards that remain.
    void setMissing(Missing missing);
    Missing missing() const { return missing_; }

    LumeButton* grantButton() const { return grant_; }
    LumeCard* accessibilityCard() const { return accessibilityCard_; }
    LumeCard* inputCard() const { return inputCard_; }

private:
    LumeButton* grant_;
    LumeCard* accessibilityCard_;
    LumeCard* inputCard_;
    Missing missing_;
};

} // namespace pellam
