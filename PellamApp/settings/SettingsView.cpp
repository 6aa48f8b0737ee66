#include "SettingsView.h"

#include <QEvent>
#include <QVBoxLayout>

#include "SettingsAccessCard.h"
#include "SettingsBehaviorCard.h"
#include "SettingsFooter.h"
#include "SettingsPrivacyCard.h"
#include "SettingsWeekCard.h"
#include "TimeFormat.h"
#include "platform/Accessibility.h"

namespace pellam {

SettingsView::SettingsView(Sources sources, Callbacks callbacks, std::shared_ptr<Memory> memory,
                           QWidget* parent)
    : QWidget(parent), accessibility_(&sources.accessibility), memory_(std::move(memory)) {
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);

    access_ = new SettingsAccessCard(callbacks.onGrant, this);
    week_ = new SettingsWeekCard(sources.store, sources.scraper, this);
    behavior_ = new SettingsBehaviorCard(sources.settings, sources.language,
                                         {callbacks.onTriggerChanged, callbacks.onModeChanged}, this);
    privacy_ = new SettingsPrivacyCard(callbacks.onForget, memory_->forgotten, this);
    footer_ = new SettingsFooter(sources.settings, this);
    for (QWidget* part : std::array<QWidget*, 5>{access_, week_, behavior_, privacy_, footer_})
        column->addWidget(part);
    column->addStretch(1);

    connect(behavior_, &SettingsBehaviorCard::triggerChanged, footer_, &SettingsFooter::refresh);
    connect(privacy_, &SettingsPrivacyCard::forgot, week_, &SettingsWeekCard::refresh);
    access_->setVisible(!accessibility_->isProcessTrusted());
}

void SettingsView::refresh() {
    access_->setVisible(!accessibility_->isProcessTrusted());
    week_->refresh();
    behavior_->refresh();
    privacy_->refresh();
    footer_->refresh();
}

bool SettingsView::event(QEvent* event) {
    // Access, the usage log and the settings change without telling: they are read again whenever the
    // window is shown or comes to the front.
    if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate)
        refresh();
    return QWidget::event(event);
}

std::string SettingsView::holdDelayLabel(double seconds) {
    return TimeFormat::delay(seconds);
}

} // namespace pellam
