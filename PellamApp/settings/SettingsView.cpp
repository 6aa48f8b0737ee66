#include "SettingsView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScreen>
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
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(spacing);

    access_ = new SettingsAccessCard(callbacks.onGrant, this);
    week_ = new SettingsWeekCard(sources.store, sources.scraper, this);
    behavior_ = new SettingsBehaviorCard(sources.settings, sources.language,
                                         {callbacks.onTriggerChanged, callbacks.onModeChanged}, this);
    privacy_ = new SettingsPrivacyCard(callbacks.onForget, memory_->forgotten, this);
    footer_ = new SettingsFooter(sources.settings, this);
    column->addWidget(footer_);
    column->addStretch(1);
    arrange(screen()->availableGeometry());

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

int SettingsView::widthFor(int columns) {
    return 2 * margin + columns * columnWidth + (columns - 1) * spacing;
}

void SettingsView::arrange(const QRect& available) {
    // The window manager's frame, not known before the window is shown, takes a few pixels more.
    constexpr int frame = 16;
    const int columns = available.width() >= widthFor(2) + frame ? 2 : 1;
    if (columns == columns_)
        return;
    columns_ = columns;
    // The cards stay; only the layouts holding them go.
    delete cards_;
    auto* row = new QHBoxLayout;
    row->setSpacing(spacing);
    auto* first = new QVBoxLayout;
    first->setSpacing(spacing);
    auto* second = columns == 2 ? new QVBoxLayout : first;
    second->setSpacing(spacing);
    // Two columns: the behaviour settings, the tallest card, beside all the others.
    for (QWidget* card : std::array<QWidget*, 3>{access_, week_, behavior_})
        (card == behavior_ ? second : first)->addWidget(card);
    first->addWidget(privacy_);
    first->addStretch(1);
    row->addLayout(first, 1);
    if (second != first) {
        second->addStretch(1);
        row->addLayout(second, 1);
    }
    cards_ = row;
    static_cast<QVBoxLayout*>(layout())->insertLayout(0, row);
    setFixedWidth(widthFor(columns));
}

bool SettingsView::event(QEvent* event) {
    // On the screen it opens on, which may be another than before.
    if (event->type() == QEvent::Show)
        arrange(screen()->availableGeometry());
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
