#include "LanguagePicker.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "L10n.h"
#include "LanguageSelection.h"

namespace pellam {

LanguagePicker::LanguagePicker(LanguageSelection& language, QWidget* parent)
    : QWidget(parent), language_(&language) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    auto* row = new QHBoxLayout;
    title_ = new QLabel(this);
    combo_ = new QComboBox(this);
    title_->setBuddy(combo_);
    row->addWidget(title_);
    row->addWidget(combo_, 1);
    column->addLayout(row);

    note_ = new QLabel(this);
    note_->setWordWrap(true);
    QFont caption = note_->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    note_->setFont(caption);
    note_->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(note_);

    // `activated` comes only from the user, so filling the list below never writes a choice.
    connect(combo_, &QComboBox::activated, this, [this](int index) {
        const auto options = language_->options();
        if (index >= 0 && static_cast<std::size_t>(index) < options.size()) {
            language_->select(options[static_cast<std::size_t>(index)].choice);
        }
    });
    connect(language_, &LanguageSelection::choiceChanged, this, &LanguagePicker::rebuild);
    rebuild();
}

void LanguagePicker::rebuild() {
    const auto options = language_->options();
    if (options.empty()) {
        hide();
        return;
    }
    // Texts are looked up again: the choice that triggered this may have changed their language.
    title_->setText(QString::fromStdString(L10n::string("Language")));
    combo_->setAccessibleName(title_->text());
    combo_->setAccessibleDescription(
        QString::fromStdString(L10n::string("Changes the language of this app only")));
    note_->setText(QString::fromStdString(
        L10n::string("System menus and dialogs switch over the next time this app opens.")));
    combo_->clear();
    for (std::size_t i = 0; i < options.size(); ++i) {
        combo_->addItem(QString::fromStdString(options[i].label), QString::fromStdString(options[i].id()));
        if (options[i].choice == language_->choice()) {
            combo_->setCurrentIndex(static_cast<int>(i));
        }
    }
    note_->setVisible(language_->needsRelaunchForFullEffect());
}

} // namespace pellam
