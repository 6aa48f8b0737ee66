#include "SettingsWeekCard.h"

#include <string>

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Date.h"
#include "L10n.h"
#include "TimeFormat.h"
#include "UsageStore.h"
#include "language/QtText.h"
#include "lume/LumeDivider.h"
#include "lume/LumeLabel.h"
#include "lume/LumeSectionHeaderView.h"
#include "scrape/ScrapeService.h"

namespace pellam {

namespace {

// What a keystroke costs, in whole milliseconds, as the note tells it.
constexpr std::int64_t keystrokeMilliseconds = 350;
static_assert(keystrokeMilliseconds == UsageStore::keystrokeCost * 1000);

LumeLabel* rowTitle(QWidget* parent) {
    auto* label = new LumeLabel({}, {12.5, LumeFont::Weight::regular, Lume::inkSecondary}, parent);
    label->setWordWrap(true);
    return label;
}

LumeLabel* rowNumber(QWidget* parent) {
    return new LumeLabel({}, {12.5, LumeFont::Weight::medium, Lume::inkPrimary}, parent);
}

// A row: a title and, at the far end, a number.
QWidget* row(LumeLabel* title, LumeLabel* number, QWidget* parent) {
    auto* widget = new QWidget(parent);
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    title->setParent(widget);
    number->setParent(widget);
    layout->addWidget(title, 1, Qt::AlignTop);
    layout->addWidget(number, 0, Qt::AlignTop);
    return widget;
}

} // namespace

SettingsWeekCard::SettingsWeekCard(const UsageStore& store, const ScrapeService& scraper, QWidget* parent)
    : LumeCard({}, 12, parent), store_(&store), scraper_(&scraper),
      saved_(new LumeLabel({}, {30, LumeFont::Weight::semibold, Lume::inkPrimary}, this)),
      savedCaption_(new LumeLabel({}, {12, LumeFont::Weight::regular, Lume::inkTertiary}, this)),
      learned_(rowNumber(this)), foundTitle_(rowTitle(this)), found_(rowNumber(this)) {
    column()->addWidget(new LumeSectionHeaderView("This week", this));

    auto* savedRow = new QHBoxLayout;
    savedRow->setSpacing(8);
    savedCaption_->setWordWrap(true);
    savedRow->addWidget(saved_, 0, Qt::AlignTop);
    savedRow->addWidget(savedCaption_, 1, Qt::AlignTop);
    column()->addLayout(savedRow);

    auto* note =
        new LumeLabel(qtText(LocalizedText::counted(
                          "Measured, not estimated: the time from opening a menu to picking an item, less "
                          "%lldms for the keystroke it replaces. Anything already faster than that "
                          "counts as nothing.",
                          keystrokeMilliseconds, {std::to_string(keystrokeMilliseconds)})),
                      {11.5, LumeFont::Weight::regular, Lume::inkTertiary}, this);
    note->setWordWrap(true);
    column()->addWidget(note);
    column()->addWidget(new LumeDivider(this));

    auto* learnedTitle = rowTitle(this);
    learnedTitle->setText(qtText("Shortcuts learned"));
    column()->addWidget(row(learnedTitle, learned_, this));
    foundRow_ = row(foundTitle_, found_, this);
    column()->addWidget(foundRow_);

    connect(&scraper, &ScrapeService::frontmostChanged, this, &SettingsWeekCard::refresh);
    connect(&scraper, &ScrapeService::indexChanged, this, &SettingsWeekCard::refresh);
    refresh();
}

void SettingsWeekCard::refresh() {
    const double saved = store_->timeSaved(Date::now() - Date::week);
    saved_->setText(saved > 0 ? QString::fromStdString(TimeFormat::duration(saved)) : QStringLiteral("—"));
    savedCaption_->setText(saved > 0 ? qtText("that the keyboard would have saved")
                                     : qtText("nothing slow measured yet"));
    LumeLabel::alignFirstBaselines({saved_, savedCaption_});
    learned_->setText(QString::number(store_->learnedCount()));

    const auto& frontmost = scraper_->frontmost();
    const auto& index = scraper_->index();
    foundRow_->setVisible(frontmost && index);
    if (frontmost && index) {
        foundTitle_->setText(qtText(LocalizedText("Shortcuts found in %@", {frontmost->name})));
        found_->setText(QString::number(index->commands.size()));
    }
}

} // namespace pellam
