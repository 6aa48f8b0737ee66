#include "UpdateWindow.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "L10n.h"
#include "lume/DesktopPreferences.h"
#include "lume/Lume.h"
#include "lume/LumeButton.h"
#include "lume/LumeCloseKeys.h"
#include "lume/LumeColor.h"
#include "lume/LumeLabel.h"

namespace pellam {
namespace {

using Kind = UpdateOutcome::Failure::Kind;

QString localized(const LocalizedText& text) {
    return QString::fromStdString(L10n::string(text));
}

bool isHttps(const QUrl& url) {
    return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
           !url.host().isEmpty();
}

} // namespace

UpdateWindow::UpdateWindow(std::string currentVersion, OpenUrl openUrl)
    : currentVersion_(std::move(currentVersion)), openUrl_(std::move(openUrl)),
      message_(new LumeLabel({}, {13, LumeFont::Weight::semibold, Lume::inkPrimary}, this)),
      detail_(new LumeLabel({}, {11.5, LumeFont::Weight::regular, Lume::inkSecondary}, this)),
      notesLink_(new LumeButton({}, LumeButton::Kind::secondary, this)),
      ok_(new LumeButton({}, LumeButton::Kind::primary, this)) {
    setFixedWidth(width);
    setAutoFillBackground(true);
    message_->setWordWrap(true);
    message_->setTextFormat(Qt::PlainText);
    detail_->setWordWrap(true);
    detail_->setTextFormat(Qt::PlainText);

    // Reachable with Tab, pressed with Space, named for screen readers; Enter stays with OK.
    notesLink_->setAutoDefault(false);
    connect(notesLink_, &QPushButton::clicked, this, [this] { openNotes(); });
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    LumeCloseKeys::install(*this);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2); // the buttons keep 3 points each for their focus rings
    buttons->addWidget(notesLink_);
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 17);
    layout->setSpacing(8);
    layout->addWidget(message_);
    layout->addWidget(detail_);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    applyPalette();
    connect(&DesktopPreferences::shared(), &DesktopPreferences::changed, this, &UpdateWindow::applyPalette);
}

void UpdateWindow::applyPalette() {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, toQColor(Lume::content.resolved()));
    setPalette(palette);
}

LocalizedText UpdateWindow::reason(Kind kind) {
    switch (kind) {
    case Kind::insecureAddress:
        return "The update address is not a secure (https) address.";
    case Kind::unreachable:
        return "The update server could not be reached.";
    case Kind::timedOut:
        return "The update server did not answer in time.";
    case Kind::serverError:
        return "The update server answered with an error.";
    case Kind::insecureConnection:
        return "A secure connection to the update server could not be made.";
    case Kind::malformedFeed:
        return "The update server's answer could not be read.";
    case Kind::unknownVersion:
        return "This copy of Pellam does not know its own version.";
    }
    return "The update server could not be reached.";
}

void UpdateWindow::showChecking() {
    present(localized("Checking for updates…"), {}, {});
}

void UpdateWindow::showOutcome(const UpdateOutcome& outcome) {
    const QString installed = localized(LocalizedText("You have version %@.", {currentVersion_}));
    if (outcome.upToDate()) {
        present(localized("Pellam is up to date."), installed, {});
    } else if (const auto* available = outcome.available()) {
        present(localized(LocalizedText("Pellam %@ is available.", {available->version})), installed,
                available->notes);
    } else if (const auto* failure = outcome.failure()) {
        present(
            localized(LocalizedText("The update check failed: %@", {L10n::string(reason(failure->kind))})),
            {}, {});
    }
}

void UpdateWindow::present(const QString& message, const QString& detail, const QUrl& notes) {
    // Looked up on every showing, so a language chosen since then applies.
    const QString title = localized("Software Update");
    setWindowTitle(title);
    setAccessibleName(title);
    message_->setText(message);
    detail_->setText(detail);
    detail_->setVisible(!detail.isEmpty());
    // Only a secure page is offered; anything else the feed names is left out.
    notes_ = isHttps(notes) ? notes : QUrl();
    notesLink_->setText(localized("Release Notes"));
    notesLink_->setAccessibleName(notesLink_->text());
    notesLink_->setAccessibleDescription(notes_.toDisplayString());
    notesLink_->setVisible(!notes_.isEmpty());
    ok_->setText(localized("OK"));
    // A window's layout is not asked for the height its wrapped texts need at its width: ask it here.
    layout()->invalidate();
    setFixedHeight(heightForWidth(width));
    show();
    raise();
    activateWindow();
    ok_->setFocus();
}

void UpdateWindow::openNotes() {
    if (isHttps(notes_) && openUrl_) {
        openUrl_(notes_);
    }
}

} // namespace pellam
