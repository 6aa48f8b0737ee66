#include "SettingsBehaviorCard.h"

#include <string>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "L10n.h"
#include "Log.h"
#include "SettingsView.h"
#include "language/LanguagePicker.h"
#include "language/QtText.h"
#include "lume/LumeDivider.h"
#include "lume/LumeLabel.h"
#include "lume/LumePicker.h"
#include "lume/LumeSectionHeaderView.h"
#include "lume/LumeSlider.h"
#include "lume/LumeSwitch.h"
#include "platform/SettingsStore.h"
#include "presentation/SheetPosition.h"

namespace pellam {

namespace {

constexpr double fallbackDelay = 0.25;

LumeLabel* label(const LocalizedText& value, QWidget* parent) {
    auto* result = new LumeLabel(qtText(value), {12.5, LumeFont::Weight::regular, Lume::inkPrimary}, parent);
    result->setWordWrap(true);
    return result;
}

LumeLabel* caption(QWidget* parent, const LocalizedText& value = std::string()) {
    auto* result = new LumeLabel(qtText(value), {11.5, LumeFont::Weight::regular, Lume::inkTertiary}, parent);
    result->setWordWrap(true);
    return result;
}

QComboBox* picker(const LocalizedText& name, double width, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setAccessibleName(qtText(name));
    LumePicker::apply(*combo, width);
    return combo;
}

// Makes a row's title the label screen readers give its picker: on Linux Qt names a combo box by its
// current item and finds its label through the label's buddy, so the title becomes the buddy and carries
// the picker's name where the two differ ("Activation", "Activation mode").
LumeLabel* labelling(QComboBox* picker, LumeLabel* title) {
    title->setBuddy(picker);
    if (title->text() != picker->accessibleName())
        title->setAccessibleName(picker->accessibleName());
    return title;
}

// A row of a title and, at the far end, a control whose text baseline the title's meets.
QHBoxLayout* row(LumeLabel* title, QWidget* control, double controlBaseline) {
    auto* layout = new QHBoxLayout;
    layout->setSpacing(8);
    layout->addWidget(title, 1, Qt::AlignTop);
    layout->addWidget(control, 0, Qt::AlignTop);
    title->setTopInset(std::max(0.0, controlBaseline - title->firstBaseline()));
    return layout;
}

QVBoxLayout* group() {
    auto* layout = new QVBoxLayout;
    layout->setSpacing(4);
    return layout;
}

// The trigger key as its key cap shows it (Ctrl, Alt, Super), from the key cap tables.
std::string capLabel(TriggerModifier modifier) {
    switch (modifier.value) {
    case TriggerModifier::command:
        return L10n::string("\u2318");
    case TriggerModifier::option:
        return L10n::string("\u2325");
    case TriggerModifier::control:
        return L10n::string("\u2303");
    }
    return {};
}

int indexOf(const QComboBox& picker, std::string_view raw) {
    return picker.findData(QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size())));
}

} // namespace

SettingsBehaviorCard::SettingsBehaviorCard(platform::SettingsStore& settings, LanguageSelection* language,
                                           Callbacks callbacks, QWidget* parent)
    : LumeCard({}, 12, parent), settings_(&settings), callbacks_(std::move(callbacks)),
      autostart_(AutostartEntry::forRunningProgram()) {
    column()->addWidget(new LumeSectionHeaderView("Behavior", this));

    // The items are the key names alone: on this desktop a key's glyph is its name (Ctrl, Alt, Super), and
    // the two side by side would say the same thing twice.
    trigger_ = picker("Trigger key", 140, this);
    for (const auto value : TriggerModifier::allCases) {
        const TriggerModifier modifier(value);
        trigger_->addItem(QString::fromStdString(modifier.name()),
                          QString::fromUtf8(modifier.rawValue().data()));
    }
    const double pickerBaseline = LumePicker::baseline();
    auto* triggerGroup = group();
    triggerGroup->addLayout(row(labelling(trigger_, label("Trigger key", this)), trigger_, pickerBaseline));
    triggerGroup->addWidget(caption(this, "Which key to use to show the shortcut sheet."));
    column()->addLayout(triggerGroup);
    column()->addWidget(new LumeDivider(this));

    mode_ = picker("Activation mode", 180, this);
    mode_->addItem(qtText("Hold"), QStringLiteral("hold"));
    mode_->addItem(qtText("Double-tap and hold"), QStringLiteral("doubleTap"));
    modeCaption_ = caption(this);
    auto* modeGroup = group();
    modeGroup->addLayout(row(labelling(mode_, label("Activation", this)), mode_, pickerBaseline));
    modeGroup->addWidget(modeCaption_);
    column()->addLayout(modeGroup);
    column()->addWidget(new LumeDivider(this));

    delay_ = new LumeLabel({}, {12.5, LumeFont::Weight::medium, Lume::inkSecondary}, this);
    slider_ = new LumeSlider(0.1, 1.5, 0.05, this);
    slider_->setAccessibleName(qtText("Hold delay"));
    delayCaption_ = caption(this);
    auto* delayRow = new QHBoxLayout;
    delayRow->setSpacing(8);
    delayRow->addWidget(label("Hold delay", this), 1, Qt::AlignTop);
    delayRow->addWidget(delay_, 0, Qt::AlignTop);
    auto* delayGroup = group();
    delayGroup->addLayout(delayRow);
    delayGroup->addWidget(slider_);
    delayGroup->addWidget(delayCaption_);
    column()->addLayout(delayGroup);
    column()->addWidget(new LumeDivider(this));

    position_ = picker("Sheet position", 200, this);
    for (const auto value : SheetPosition::allCases) {
        const SheetPosition position(value);
        position_->addItem(QString::fromStdString(position.label()),
                           QString::fromUtf8(position.rawValue().data()));
    }
    positionCaption_ = caption(this);
    auto* positionGroup = group();
    positionGroup->addLayout(
        row(labelling(position_, label("Sheet position", this)), position_, pickerBaseline));
    positionGroup->addWidget(positionCaption_);
    column()->addLayout(positionGroup);
    column()->addWidget(new LumeDivider(this));

    // The language picker brings its own title and restart note; it shows nothing when only one language
    // ships, and then the group goes too.
    auto* languages = language != nullptr ? new LanguagePicker(*language, this) : nullptr;
    auto* combo = languages != nullptr ? languages->findChild<QComboBox*>() : nullptr;
    if (combo != nullptr && !languages->isHidden()) {
        for (auto* title : languages->findChildren<QLabel*>()) {
            if (title->buddy() == combo)
                title->hide();
        }
        LumePicker::apply(*combo, 200);
        languages->setFixedWidth(combo->width());
        column()->addLayout(row(label("Language", this), languages, pickerBaseline));
        column()->addWidget(new LumeDivider(this));
    } else {
        delete languages;
    }

    graduation_ = new LumeSwitch(this);
    const QString retire = qtText("Retire shortcuts after you learn them");
    const QString retireCaption =
        qtText("When you use the keyboard shortcut for something Pellam nudged you about, "
               "it stops nudging that one.");
    graduation_->setAccessibleName(retire);
    graduation_->setAccessibleDescription(retireCaption);
    auto* retireText = new QVBoxLayout;
    retireText->setSpacing(2);
    retireText->addWidget(label("Retire shortcuts after you learn them", this));
    auto* retireNote = caption(this);
    retireNote->setText(retireCaption);
    retireText->addWidget(retireNote);
    auto* retireRow = new QHBoxLayout;
    retireRow->setSpacing(8);
    retireRow->addLayout(retireText, 1);
    retireRow->addWidget(graduation_, 0, Qt::AlignVCenter);
    column()->addLayout(retireRow);
    column()->addWidget(new LumeDivider(this));

    login_ = new LumeSwitch(this);
    login_->setAccessibleName(qtText("Start Pellam when you log in"));
    auto* loginRow = new QHBoxLayout;
    loginRow->setSpacing(8);
    loginRow->addWidget(label("Start Pellam when you log in", this), 1, Qt::AlignVCenter);
    loginRow->addWidget(login_, 0, Qt::AlignVCenter);
    column()->addLayout(loginRow);

    connect(trigger_, &QComboBox::activated, this, [this](int index) {
        if (!choose(*trigger_, "triggerModifier", index))
            return;
        if (const auto chosen =
                TriggerModifier::fromRawValue(trigger_->itemData(index).toString().toStdString());
            chosen && callbacks_.onTriggerChanged)
            callbacks_.onTriggerChanged(*chosen);
        refreshCaptions();
        emit triggerChanged();
    });
    connect(mode_, &QComboBox::activated, this, [this](int index) {
        if (!choose(*mode_, "triggerMode", index))
            return;
        if (const auto chosen = TriggerMode::fromRawValue(mode_->itemData(index).toString().toStdString());
            chosen && callbacks_.onModeChanged)
            callbacks_.onModeChanged(*chosen);
        refreshCaptions();
        emit triggerChanged();
    });
    connect(position_, &QComboBox::activated, this, [this](int index) {
        if (choose(*position_, "sheetPosition", index))
            refreshCaptions();
    });
    connect(slider_, &LumeSlider::moved, this, &SettingsBehaviorCard::showDelay);
    connect(slider_, &LumeSlider::committed, this,
            [this](double seconds) { settings_->set("holdDelay", seconds); });
    // Clicked, not toggled: only the user's own flips are written, not the stored value shown again.
    connect(graduation_, &QAbstractButton::clicked, this,
            [this](bool on) { settings_->set("graduationEnabled", on); });
    connect(login_, &QAbstractButton::clicked, this, [this](bool on) {
        if (const auto failure = autostart_.setEnabled(on))
            Log::error("cannot change starting at login: " + *failure);
        // What the session will do, whether or not the change went through.
        login_->setChecked(autostart_.enabled());
    });
    refresh();
}

TriggerModifier SettingsBehaviorCard::modifier() const {
    return TriggerModifier::current(*settings_);
}

TriggerMode SettingsBehaviorCard::mode() const {
    return TriggerMode::current(*settings_);
}

bool SettingsBehaviorCard::choose(QComboBox& picker, const char* key, int index) {
    const std::string raw = picker.itemData(index).toString().toStdString();
    if (raw.empty() || settings_->string(key) == raw)
        return false;
    settings_->set(key, raw);
    return true;
}

void SettingsBehaviorCard::refresh() {
    trigger_->setCurrentIndex(indexOf(*trigger_, modifier().rawValue()));
    mode_->setCurrentIndex(indexOf(*mode_, mode().rawValue()));
    position_->setCurrentIndex(indexOf(*position_, SheetPosition::current(*settings_).rawValue()));
    if (!slider_->isSliderDown()) {
        const double stored = settings_->number("holdDelay").value_or(fallbackDelay);
        slider_->setCurrent(stored);
        showDelay(stored);
    }
    graduation_->setChecked(settings_->boolean("graduationEnabled").value_or(true));
    // The user may have removed the entry by hand since.
    login_->setChecked(autostart_.enabled());
    refreshCaptions();
}

void SettingsBehaviorCard::showDelay(double seconds) {
    const QString shown = QString::fromStdString(SettingsView::holdDelayLabel(seconds));
    delay_->setText(shown);
    slider_->setValueText(shown);
}

void SettingsBehaviorCard::refreshCaptions() {
    const TriggerModifier key = modifier();
    const std::string name = key.name();
    if (mode() == TriggerMode::doubleTap) {
        modeCaption_->setText(
            qtText(LocalizedText("Tap %@ twice quickly, then keep holding to show shortcuts. "
                                 "Avoids conflicts with %@Tab and other combos.",
                                 {name, capLabel(key)})));
        delayCaption_->setText(qtText("How long to hold on the second tap before Pellam appears."));
    } else {
        modeCaption_->setText(qtText(LocalizedText("Hold %@ alone to show shortcuts.", {name})));
        delayCaption_->setText(
            qtText(LocalizedText("How long to hold %@ alone before Pellam appears.", {name})));
    }
    positionCaption_->setText(QString::fromStdString(SheetPosition::current(*settings_).explanation()));
}

} // namespace pellam
