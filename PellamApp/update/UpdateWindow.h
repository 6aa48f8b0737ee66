#pragma once

#include <functional>
#include <string>

#include <QDialog>
#include <QUrl>

#include "LocalizedText.h"
#include "update/UpdateOutcome.h"

class QLabel;
class QPushButton;

namespace pellam {

// The small window that says what an update check found: a message, a line under it, a link to the
// release notes when there are some, and OK. Closing only hides it; the next check shows it again.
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

    const QLabel& message() const { return *message_; }
    const QLabel& detail() const { return *detail_; }
    QPushButton& notesLink() { return *notesLink_; }
    QPushButton& okButton() { return *ok_; }

private:
    void present(const QString& message, const QString& detail, const QUrl& notes);
    void openNotes();

    std::string currentVersion_;
    OpenUrl openUrl_;
    QUrl notes_;
    QLabel* message_;
    QLabel* detail_;
    QPushButton* notesLink_;
    QPushButton* ok_;
};

} // namespace pellam
