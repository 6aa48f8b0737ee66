#include "SettingsPrivacyCard.h"

#include <QVBoxLayout>

#include "L10n.h"
#include "language/QtText.h"
#include "lume/LumeAlert.h"
#include "lume/LumeButton.h"
#include "lume/LumeLabel.h"
#include "lume/LumeSectionHeaderView.h"
#include "lume/LumeSymbol.h"

namespace pellam {

namespace {} // namespace

SettingsPrivacyCard::SettingsPrivacyCard(std::function<void()> onForget, bool& forgotten, QWidget* parent)
    : LumeCard({}, 12, parent), onForget_(std::move(onForget)), forgotten_(&forgotten),
      forget_(new LumeButton(qtText("Forget Everything…"), LumeButton::Kind::secondary, this)),
      erased_(new LumeLabel(qtText("Erased."), {12.5, LumeFont::Weight::medium, Lume::inkSecondary}, this)) {
    column()->addWidget(new LumeSectionHeaderView("What Pellam knows", this));

    const QString statement =
        qtText(
            "Pellam writes down a command only when a click lands on something that already appears in that "
            "app's own menu bar with a shortcut. Everything else is discarded the instant it is seen.") +
        QStringLiteral("\n\n") +
        qtText(
            "It cannot record what you typed, what you clicked in a web page, or which documents you had "
            "open. "
            "That is not a promise: there is nowhere in it to put them. The only connection Pellam makes is "
            "a "
            "weekly update check.");
    auto* paragraphs = new LumeLabel(statement, {12, LumeFont::Weight::regular, Lume::inkSecondary}, this);
    paragraphs->setWordWrap(true);
    column()->addWidget(paragraphs);

    erased_->setLeading(
        {{12.5, 12.5}, 8, false, [](QPainter& painter, const QRectF& frame) {
             LumeSymbol{LumeSymbol::Kind::checkmark, Lume::success.resolved()}.paint(painter, frame);
         }});
    column()->addWidget(erased_);
    column()->addWidget(forget_, 0, Qt::AlignLeft);
    connect(forget_, &QAbstractButton::clicked, this, &SettingsPrivacyCard::confirm);
    refresh();
}

void SettingsPrivacyCard::refresh() {
    erased_->setVisible(*forgotten_);
    forget_->setVisible(!*forgotten_);
}

void SettingsPrivacyCard::confirm() {
    if (alert_)
        return;
    alert_ =
        new LumeAlert(qtText("Forget everything Pellam has observed?"),
                      qtText("Every recorded command, every shortcut marked as learned, and every cached "
                             "menu. This cannot be undone."),
                      qtText("Cancel"), qtText("Forget Everything"), this);
    connect(alert_, &QDialog::accepted, this, [this] {
        if (onForget_)
            onForget_();
        *forgotten_ = true;
        refresh();
        emit forgot();
    });
    connect(alert_, &QDialog::finished, this, [this] {
        alert_->deleteLater();
        alert_ = nullptr;
    });
    alert_->open();
}

} // namespace pellam
