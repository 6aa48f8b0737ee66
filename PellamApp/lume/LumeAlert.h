#pragma once

#include <QDialog>

namespace pellam {

class LumeButton;

// A confirmation before something that cannot be undone: a title, a message, the safe choice as the
// default button (Enter and Escape take it) and the destructive one beside it. Accepted means confirmed.
// The title is the question asked inside; the window is named by the destructive action.
class LumeAlert : public QDialog {
    Q_OBJECT

public:
    static constexpr int width = 340;

    LumeAlert(const QString& title, const QString& message, const QString& cancel, const QString& confirm,
              QWidget* parent = nullptr);

    LumeButton* cancelButton() const { return cancel_; }
    LumeButton* confirmButton() const { return confirm_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyPalette();

    LumeButton* cancel_;
    LumeButton* confirm_;
};

} // namespace pellam
