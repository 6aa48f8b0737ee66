#include "LumeAlert.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "DesktopPreferences.h"
#include "Lume.h"
#include "LumeButton.h"
#include "LumeCloseKeys.h"
#include "LumeColor.h"
#include "LumeLabel.h"

namespace pellam {

LumeAlert::LumeAlert(const QString& title, const QString& message, const QString& cancel,
                     const QString& confirm, QWidget* parent)
    : QDialog(parent), cancel_(new LumeButton(cancel, LumeButton::Kind::secondary, this)),
      confirm_(new LumeButton(confirm, LumeButton::Kind::destructive, this)) {
    // Window managers cut a long title: the window is named by the action, and the question is asked
    // in full inside.
    setWindowTitle(confirm);
    setAccessibleName(title);
    setWindowModality(Qt::WindowModal);
    setFixedWidth(width);
    setAutoFillBackground(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 17);
    column->setSpacing(8);
    auto* heading = new LumeLabel(title, {13, LumeFont::Weight::semibold, Lume::inkPrimary}, this);
    heading->setWordWrap(true);
    column->addWidget(heading);
    auto* body = new LumeLabel(message, {11.5, LumeFont::Weight::regular, Lume::inkSecondary}, this);
    body->setWordWrap(true);
    column->addWidget(body);
    column->addSpacing(8);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2); // the buttons keep 3 points each for their focus rings
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(confirm_);
    column->addLayout(buttons);

    // A window's layout is not asked for the height its wrapped texts need at its width: ask it here.
    setFixedHeight(heightForWidth(width));

    cancel_->setDefault(true);
    connect(cancel_, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(confirm_, &QAbstractButton::clicked, this, &QDialog::accept);
    LumeCloseKeys::install(*this);
    applyPalette();
    connect(&DesktopPreferences::shared(), &DesktopPreferences::changed, this, &LumeAlert::applyPalette);
}

void LumeAlert::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    cancel_->setFocus();
}

void LumeAlert::applyPalette() {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, toQColor(Lume::card.resolved()));
    setPalette(palette);
}

} // namespace pellam
