#include "PreviewSample.h"

#include <array>
#include <cstdint>
#include <unordered_set>

namespace pellam {

PreviewSample PreviewSample::from(const std::vector<AppIndex::Section>& sections) {
    // A row listed under several headings counts once, at its first place.
    std::vector<const AppIndex::CommandRow*> unique;
    std::unordered_set<std::string> seen;
    for (const auto& section : sections) {
        for (const auto& row : section.second) {
            if (seen.insert(row.id()).second) {
                unique.push_back(&row);
            }
        }
    }

    constexpr std::array<std::int64_t, 3> counts{9, 6, 3};
    constexpr std::size_t firstLearned = 6;
    constexpr std::size_t endLearned = 10;
    PreviewSample sample;
    for (std::size_t i = 0; i < counts.size() && i < unique.size(); ++i) {
        sample.forYou.push_back({*unique[i], counts[i]});
    }
    for (std::size_t i = firstLearned; i < endLearned && i < unique.size(); ++i) {
        sample.learned.insert(unique[i]->key);
    }
    return sample;
}

} // namespace pellam
