#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "AppIndex.h"
#include "Size.h"
#include "UsageStore.h"

namespace pellam {

// Everything one sheet shows, built fresh each time it opens.
struct SheetData {
    // A command the user keeps picking with the mouse, and how often.
    struct ForYouEntry {
        bool operator==(const ForYouEntry&) const = default;

        AppIndex::CommandRow row;
        std::int64_t count = 0;
    };

    // The live sheet's data. Only the first four misses are considered (the band never shows more);
    // misses whose command is not among the rows are skipped, and a key found in several sections takes
    // its first row.
    static SheetData assemble(std::string appName, std::optional<std::string> icon,
                              std::vector<AppIndex::Section> sections,
                              const std::vector<UsageStore::Miss>& misses,
                              const std::function<bool(const std::string& key)>& hasLearned,
                              std::vector<std::string> unreadableMenus, bool isScraping, Size visibleFrame);

    // The room a sheet may take on a screen with this visible frame.
    static Size availableIn(Size visibleFrame);

    // Rows whose key is learned, counted once per occurrence.
    std::int64_t learnedHere() const;

    std::string appName;
    std::optional<std::string> icon; // icon name or file path from the desktop entry
    std::vector<AppIndex::Section> sections;
    std::vector<ForYouEntry> forYou;
    std::set<std::string> learned;
    std::vector<std::string> unreadableMenus;
    bool isScraping = false;
    // No application can be told in front: the sheet says so, in place of another application's list.
    bool frontUnknown = false;
    Size available;
};

} // namespace pellam
