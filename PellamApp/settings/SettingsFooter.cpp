#include "SettingsFooter.h"

#include <QCoreApplication>
#include <QHBoxLayout>

#include "L10n.h"
#include "lume/LumeLabel.h"
#include "trigger/TriggerMode.h"
#include "trigger/TriggerModifier.h"

namespace pellam {

SettingsFooter::SettingsFooter(const platform::SettingsStore& settings, QWidget* parent)
    : QWidget(parent), settings_(&settings),
      hint_(new LumeLabel({}, {11.5, LumeFont::Weight::regular, Lume::inkTertiary}, this)),
      version_(new LumeLabel({}, {11, LumeFont::Weight::regular, Lume::inkTertiary}, this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    hint_->setWordWrap(true);
    layout->addWidget(hint_, 1, Qt::AlignTop);
    layout->addWidget(version_, 0, Qt::AlignTop);
    refresh();
}

void SettingsFooter::refresh() {
    // The hint comes translated already.
    hint_->setText(
        QString::fromStdString(TriggerMode::current(*settings_).hint(TriggerModifier::current(*settings_))));
    const QString version = QCoreApplication::applicationVersion();
    version_->setText(QString::fromStdString(L10n::string(
        LocalizedText("Pellam %@", {version.isEmpty() ? std::string("—") : version.toStdString()}))));
    LumeLabel::alignFirstBaselines({hint_, version_});
}

} // namespace pellam
