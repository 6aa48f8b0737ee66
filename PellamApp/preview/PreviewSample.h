#pragma once

#include <set>
#include <string>
#include <vector>

#include "AppIndex.h"
#include "SheetData.h"

namespace pellam {

// Made-up usage for a preview sheet, so the band of often-clicked commands and the learned marks show
// without a usage log: the first three distinct rows as clicked 9, 6 and 3 times, and the seventh to
// tenth as learned.
struct PreviewSample {
    static PreviewSample from(const std::vector<AppIndex::Section>& sections);

    std::vector<SheetData::ForYouEntry> forYou;
    std::set<std::string> learned;
};

} // namespace pellam
