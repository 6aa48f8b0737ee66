#include "SheetLayout.h"

#include <algorithm>
#include <limits>

#include "SheetMetrics.h"

namespace pellam {

namespace {

using Section = AppIndex::Section;

constexpr double outerMargin = 56; // the sheet's padding of 28 on each side
constexpr double columnGap = 26;
constexpr double minimumBudget = 220;
constexpr double fallbackColumnSpan = 215 + columnGap; // the narrowest column and its gap

// More columns than any screen holds; keeps the conversion to an integer defined for absurd sizes.
constexpr double mostColumns = 1'000'000;

constexpr std::size_t dropped = std::numeric_limits<std::size_t>::max();

// How many columns of this span fit, truncated; always at least one.
std::int64_t columnLimit(double span, double columnSpan) {
    const double quotient = span / columnSpan;
    if (!(quotient >= 1)) // NaN included
        return 1;
    return static_cast<std::int64_t>(std::min(quotient, mostColumns));
}

double sectionHeight(const Section& section, const SheetDensity& density) {
    return static_cast<double>(section.second.size()) * density.rowHeight + density.headingHeight;
}

// Reused between the packings of one plan so that trying a count allocates nothing.
struct Scratch {
    std::vector<double> height;
    std::vector<char> used;
};

// Runs the packing. `where` (when given) receives each section's column, or `dropped`; without it the
// packing stops at the first section left out, since a trial only needs to know whether all fit.
// Returns true when nothing was dropped.
bool place(const std::vector<Section>& sections, std::size_t columnCount, const SheetDensity& density,
           double budget, Scratch& scratch, std::vector<std::size_t>* where) {
    auto& height = scratch.height;
    auto& used = scratch.used;
    height.assign(columnCount, 0.0);
    used.assign(columnCount, 0);
    bool placedAny = false;
    bool allPlaced = true;
    for (std::size_t s = 0; s < sections.size(); ++s) {
        const double h = sectionHeight(sections[s], density);
        // The first fitting column in order of (height, index) is the lowest fitting one.
        std::size_t chosen = dropped;
        for (std::size_t i = 0; i < columnCount; ++i) {
            const double gap = used[i] ? density.groupGap : 0.0;
            if (height[i] + gap + h <= budget && (chosen == dropped || height[i] < height[chosen]))
                chosen = i;
        }
        if (chosen == dropped && !placedAny && columnCount > 0)
            chosen = 0; // too tall, but better shown overflowing than an empty sheet
        if (chosen == dropped) {
            allPlaced = false;
            if (where == nullptr)
                return false;
        } else {
            height[chosen] = height[chosen] + (used[chosen] ? density.groupGap : 0.0) + h;
            used[chosen] = 1;
            placedAny = true;
        }
        if (where != nullptr)
            (*where)[s] = chosen;
    }
    return allPlaced;
}

// The packing as column lists, built once from where each section went.
SheetLayout::Packing packing(const std::vector<Section>& sections, std::size_t columnCount,
                             const SheetDensity& density, double budget, Scratch& scratch) {
    std::vector<std::size_t> where(sections.size(), dropped);
    place(sections, columnCount, density, budget, scratch, &where);
    SheetLayout::Packing result;
    result.columns.resize(columnCount);
    for (std::size_t s = 0; s < sections.size(); ++s) {
        if (where[s] == dropped)
            result.dropped.push_back(s);
        else
            result.columns[where[s]].push_back(s);
    }
    for (double h : scratch.height)
        result.height = std::max(result.height, h);
    return result;
}

SheetLayout::Result accept(const std::vector<Section>& sections, std::int64_t columnCount,
                           const SheetDensity& density, double columnWidth, double budget, Scratch& scratch) {
    // Past one column per section, extra columns stay empty and change nothing else, so they are counted
    // in the width but never built.
    const auto built = static_cast<std::size_t>(
        std::min<std::int64_t>(columnCount, std::max<std::int64_t>(std::ssize(sections), 1)));
    SheetLayout::Packing packed = packing(sections, built, density, budget, scratch);

    SheetLayout::Result result;
    for (auto& column : packed.columns) {
        if (!column.empty())
            result.columns.push_back(std::move(column));
    }
    result.density = density;
    result.columnWidth = columnWidth;
    const auto n = static_cast<double>(columnCount);
    result.width = n * columnWidth + std::max(n - 1, 0.0) * columnGap + outerMargin;
    result.columnsHeight = packed.height;
    for (std::size_t s : packed.dropped) {
        result.droppedMenus.push_back(sections[s].first);
        result.droppedRows += std::ssize(sections[s].second);
    }
    return result;
}

} // namespace

SheetLayout::Result SheetLayout::plan(const std::vector<Section>& sections, Size available,
                                      double chromeHeight) {
    const double innerWidth = available.width - outerMargin;
    const double budget = std::max(available.height - outerMargin - chromeHeight, minimumBudget);
    const double span = innerWidth + columnGap;

    // A packing depends on the count, not on the width. So within a density the smallest count that
    // drops nothing wins, paired with the widest width whose limit allows it; the narrowest width has
    // the highest limit. Past one column per section more columns change nothing, so trying stops there.
    const std::int64_t enough = std::max<std::int64_t>(std::ssize(sections), 1);
    const std::int64_t mostTried =
        std::min(columnLimit(span, SheetMetrics::columnWidths.back() + columnGap), enough);
    Scratch scratch;
    for (const SheetDensity& density : {SheetDensity::regular, SheetDensity::compact}) {
        for (std::int64_t n = 1; n <= mostTried; ++n) {
            if (!place(sections, static_cast<std::size_t>(n), density, budget, scratch, nullptr))
                continue;
            for (double width : SheetMetrics::columnWidths) {
                if (columnLimit(span, width + columnGap) >= n)
                    return accept(sections, n, density, width, budget, scratch);
            }
        }
    }
    return accept(sections, columnLimit(span, fallbackColumnSpan), SheetDensity::compact,
                  SheetMetrics::columnWidths.back(), budget, scratch);
}

SheetLayout::Packing SheetLayout::pack(const std::vector<Section>& sections, std::int64_t columnCount,
                                       const SheetDensity& density, double budget) {
    Scratch scratch;
    return packing(sections, static_cast<std::size_t>(std::max<std::int64_t>(columnCount, 0)), density,
                   budget, scratch);
}

} // namespace pellam
