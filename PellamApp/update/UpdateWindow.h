#pragma once

#include <functional>
#include <string>

#include <QDialog>
#include <QUrl>

#include "LocalizedText.h"
#include "lume/LumeButton.h"
#include "lume/LumeLabel.h"
#include "update/UpdateOutcome.h"

namespace pellam {

// The small window that says what an update check found: a message, a line under it, a button for the
// release notes when there are some, and OK, drawn with the controls of the other windows (a focus ring
// on the button the keyboard is on). Escape and Ctrl+W close it; closing only hides it, and the next
// check shows it again.
class UpdateWindow : public QDialog {
public:
    // Opens a web page in the user's browser; only ever called for https pages the user clicked.
    using OpenUrl = std::function<bool(const QUrl&)>;

    UpdateWindow(std::string currentVersion, OpenUrl openUrl);

    // While a check the user asked for is under way.
    void showChecking();
    void showOutcome(const UpdateOutcome& outcome);

    // Why a check failed, in the user's words.
    static LocalizedText reason(UpdateOutcome::Failure::Kind kind);

    static constexpr int width = 360;

    const LumeLabel& message() const { return *message_; }
    const LumeLabel& detail() const { return *detail_; }
    LumeButton& notesLink() { return *notesLink_; }
    LumeButton& okButton() { return *ok_; }

private:
    void present(const QString& message, const QString& detail, const QUrl& notes);
    void openNotes();
    void applyPalette();

    std::string currentVersion_;
    OpenUrl openUrl_;
    QUrl notes_;
    LumeLabel* message_;
    LumeLabel* detail_;
    LumeButton* notesLink_;
    LumeButton* ok_;
};

} // namespace pellam
