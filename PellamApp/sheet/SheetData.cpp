#include "SheetData.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace pellam {

namespace {

// The usage store is asked for this many misses; the band has room for no more.
constexpr std::size_t maxForYou = 4;

// Leaves a margin of the screen around the sheet.
constexpr double widthShare = 0.9;
constexpr double heightShare = 0.84;

} // namespace

SheetData SheetData::assemble(std::string appName, std::optional<std::string> icon,
                              std::vector<AppIndex::Section> sections,
                              const std::vector<UsageStore::Miss>& misses,
                              const std::function<bool(const std::string& key)>& hasLearned,
                              std::vector<std::string> unreadableMenus, bool isScraping, Size visibleFrame) {
    SheetData data;
    data.appName = std::move(appName);
    data.icon = std::move(icon);
    data.sections = std::move(sections);
    data.unreadableMenus = std::move(unreadableMenus);
    data.isScraping = isScraping;
    data.available = availableIn(visibleFrame);

    // Points into data.sections, which no longer changes.
    std::unordered_map<std::string_view, const AppIndex::CommandRow*> lookup;
    for (const auto& section : data.sections) {
        for (const auto& row : section.second) {
            if (lookup.try_emplace(row.key, &row).second && hasLearned && hasLearned(row.key))
                data.learned.insert(row.key);
        }
    }

    const std::size_t considered = std::min(misses.size(), maxForYou);
    for (std::size_t i = 0; i < considered; ++i) {
        const auto found = lookup.find(misses[i].command);
        if (found != lookup.end())
            data.forYou.push_back({*found->second, misses[i].count});
    }
    return data;
}

Size SheetData::availableIn(Size visibleFrame) {
    return {widthShare * visibleFrame.width, heightShare * visibleFrame.height};
}

std::int64_t SheetData::learnedHere() const {
    std::int64_t count = 0;
    for (const auto& section : sections) {
        for (const auto& row : section.second) {
            if (learned.contains(row.key))
                ++count;
        }
    }
    return count;
}

} // namespace pellam
