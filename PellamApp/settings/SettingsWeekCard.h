#pragma once

#include <QWidget>

#include "lume/LumeCard.h"

namespace pellam {

class LumeLabel;
class ScrapeService;
class UsageStore;

// The week's numbers: the time the keyboard would have saved, how it is measured, the shortcuts
// learned, and how many shortcuts the application in front has.
class SettingsWeekCard : public LumeCard {
    Q_OBJECT

public:
    SettingsWeekCard(const UsageStore& store, const ScrapeService& scraper, QWidget* parent = nullptr);

    // Reads the numbers again.
    void refresh();

private:
    const UsageStore* store_;
    const ScrapeService* scraper_;
    LumeLabel* saved_;
    LumeLabel* savedCaption_;
    LumeLabel* learned_;
    QWidget* foundRow_;
    LumeLabel* foundTitle_;
    LumeLabel* found_;
};

} // namespace pellam
