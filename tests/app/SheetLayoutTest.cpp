#include "SheetLayout.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SheetMetrics.h"

namespace pellam {

void PrintTo(const SheetLayout::Result& r, std::ostream* os) {
    *os << "{density rowHeight " << r.density.rowHeight << ", columnWidth " << r.columnWidth << ", width "
        << r.width << ", columnsHeight " << r.columnsHeight << ", columns";
    for (const auto& column : r.columns) {
        *os << " [";
        for (std::size_t s : column)
            *os << s << ' ';
        *os << ']';
    }
    *os << ", dropped " << r.droppedMenus.size() << " menus / " << r.droppedRows << " rows}";
}

namespace {

using Section = AppIndex::Section;
using Columns = std::vector<SheetLayout::Column>;

// Sections named A, B, C, ... with the given numbers of rows.
std::vector<Section> sectionsOf(const std::vector<int>& rowCounts) {
    std::vector<Section> sections;
    for (std::size_t i = 0; i < rowCounts.size(); ++i) {
        const std::string menu(1, static_cast<char>('A' + i % 26));
        std::vector<AppIndex::CommandRow> rows(static_cast<std::size_t>(rowCounts[i]));
        for (std::size_t r = 0; r < rows.size(); ++r)
            rows[r] = {menu, "Item " + std::to_string(r), "item " + std::to_string(r), {}};
        sections.emplace_back(menu, std::move(rows));
    }
    return sections;
}

// Section heights, regular: 23 × rows + 25 (1 row 48, 2 rows 71, 5 rows 140), gap 17.
// Compact: 19.5 × rows + 21 (1 row 40.5, 2 rows 60), gap 12.
struct PackCase {
    const char* name;
    std::vector<int> rows;
    std::int64_t columnCount;
    SheetDensity density;
    double budget;
    Columns columns;
    double height;
    std::vector<std::size_t> dropped;
};

void PrintTo(const PackCase& c, std::ostream* os) {
    *os << c.name;
}

class SheetLayoutPack : public testing::TestWithParam<PackCase> {};

TEST_P(SheetLayoutPack, PlacesSections) {
    const PackCase& c = GetParam();
    const auto packing = SheetLayout::pack(sectionsOf(c.rows), c.columnCount, c.density, c.budget);
    EXPECT_EQ(packing.columns, c.columns);
    EXPECT_EQ(packing.height, c.height);
    EXPECT_EQ(packing.dropped, c.dropped);
}

const SheetDensity regular = SheetDensity::regular;
const SheetDensity compact = SheetDensity::compact;

INSTANTIATE_TEST_SUITE_P(
    Cases, SheetLayoutPack,
    testing::Values(
        PackCase{"NoSectionsKeepsEmptyColumns", {}, 2, regular, 300, {{}, {}}, 0, {}},
        PackCase{"NoColumnsDropsEverything", {1, 2}, 0, regular, 300, {}, 0, {0, 1}},
        PackCase{"OversizeFirstSectionIsPlacedAnyway", {10, 1}, 2, regular, 220, {{0}, {1}}, 255, {}},
        PackCase{"NothingFitsAfterOversizeFirst", {10, 1}, 1, regular, 220, {{0}}, 255, {1}},
        PackCase{"OversizeLaterSectionIsDropped", {1, 10, 1}, 2, regular, 220, {{0}, {2}}, 48, {1}},
        PackCase{"EqualHeightsTakeLowerIndex", {2, 2, 1}, 2, regular, 500, {{0, 2}, {1}}, 136, {}},
        PackCase{"LowestColumnFirst", {5, 1, 1}, 2, regular, 500, {{0}, {1, 2}}, 140, {}},
        PackCase{"ExactFitIsPlaced", {1, 1}, 1, regular, 113, {{0, 1}}, 113, {}},
        PackCase{"NonEmptyColumnAddsGap", {1, 1}, 1, regular, 112.5, {{0}}, 48, {1}},
        PackCase{"EmptyColumnTakesNoGap", {1, 1}, 2, regular, 48, {{0}, {1}}, 48, {}},
        PackCase{"CompactMetrics", {2, 1}, 1, compact, 112.5, {{0, 1}}, 112.5, {}}),
    [](const testing::TestParamInfo<PackCase>& info) { return std::string(info.param.name); });

// Available width A gives the column limits (A − 30) / (w + 26): 290 → /316, 265 → /291, 240 → /266,
// 215 → /241. The budget is max(height − 56 − chrome, 220).
struct PlanCase {
    const char* name;
    std::vector<int> rows;
    Size available;
    double chrome;
    SheetDensity density;
    double columnWidth;
    double width;
    double columnsHeight;
    Columns columns;
    std::vector<std::string> droppedMenus;
    std::int64_t droppedRows;
};

void PrintTo(const PlanCase& c, std::ostream* os) {
    *os << c.name;
}

class SheetLayoutPlan : public testing::TestWithParam<PlanCase> {};

TEST_P(SheetLayoutPlan, ChoosesLayout) {
    const PlanCase& c = GetParam();
    const auto result = SheetLayout::plan(sectionsOf(c.rows), c.available, c.chrome);
    EXPECT_EQ(result.density, c.density);
    EXPECT_EQ(result.columnWidth, c.columnWidth);
    EXPECT_EQ(result.width, c.width);
    EXPECT_EQ(result.columnsHeight, c.columnsHeight);
    EXPECT_EQ(result.columns, c.columns);
    EXPECT_EQ(result.droppedMenus, c.droppedMenus);
    EXPECT_EQ(result.droppedRows, c.droppedRows);
}

constexpr double withBand = SheetLayout::chromeWithBand;
constexpr double withoutBand = SheetLayout::chromeWithoutBand;

INSTANTIATE_TEST_SUITE_P(
    Cases, SheetLayoutPlan,
    testing::Values(
        PlanCase{"NoSections", {}, {1728, 907}, withBand, regular, 290, 346, 0, {}, {}, 0},
        // Budget 268; the section is 945 tall.
        PlanCase{"OversizeOnlySection", {40}, {1728, 500}, withBand, regular, 290, 346, 945, {{0}}, {}, 0},
        // B never fits; the fallback packs into 1698 / 241 = 7 columns, six of them empty but counted.
        PlanCase{"OversizeSecondSectionFallsBack",
                 {1, 40},
                 {1728, 500},
                 withBand,
                 compact,
                 215,
                 7 * 215 + 6 * 26 + 56,
                 40.5,
                 {{0}},
                 {"B"},
                 40},
        // 300 − 56 − 118 = 126, raised to 220: 94 + 17 + 71 = 182 fits one column.
        PlanCase{
            "BudgetAtLeast220", {3, 2}, {1728, 300}, withoutBand, regular, 290, 346, 182, {{0, 1}}, {}, 0},
        // Limit 1 at every width; 274 and 229.5 exceed 220, so the fallback keeps one column of 215.
        PlanCase{
            "NarrowScreenOneColumn", {5, 4}, {200, 300}, withBand, compact, 215, 271, 118.5, {{0}}, {"B"}, 4},
        // Budgets 300 without the band and 242 with it; the two sections stack to 274.
        PlanCase{
            "ChromeWithoutBand", {5, 4}, {1728, 474}, withoutBand, regular, 290, 346, 274, {{0, 1}}, {}, 0},
        PlanCase{"ChromeWithBand", {5, 4}, {1728, 474}, withBand, regular, 290, 662, 140, {{0}, {1}}, {}, 0},
        // Three columns are needed; 290 allows only 2 on 930, 265 allows 3.
        PlanCase{"WidestWidthAllowingCount",
                 {8, 8, 8},
                 {930, 500},
                 withBand,
                 regular,
                 265,
                 903,
                 209,
                 {{0}, {1}, {2}},
                 {},
                 0},
        // Regular needs 3 columns, more than 600 allows; compact fits two at 240.
        PlanCase{"CompactBeforeFallback",
                 {5, 5, 5},
                 {600, 500},
                 withBand,
                 compact,
                 240,
                 562,
                 249,
                 {{0, 2}, {1}},
                 {},
                 0}),
    [](const testing::TestParamInfo<PlanCase>& info) { return std::string(info.param.name); });

// --- The plan against a literal walk of every (density, width, count) ---

SheetLayout::Packing referencePack(const std::vector<Section>& sections, std::int64_t n,
                                   const SheetDensity& d, double budget) {
    SheetLayout::Packing p;
    p.columns.resize(static_cast<std::size_t>(n));
    std::vector<double> height(static_cast<std::size_t>(n), 0.0);
    for (std::size_t s = 0; s < sections.size(); ++s) {
        const double h = static_cast<double>(sections[s].second.size()) * d.rowHeight + d.headingHeight;
        std::vector<std::size_t> order(height.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return height[a] < height[b]; });
        bool placed = false;
        for (std::size_t i : order) {
            const double gap = p.columns[i].empty() ? 0.0 : d.groupGap;
            if (height[i] + gap + h <= budget) {
                p.columns[i].push_back(s);
                height[i] = height[i] + gap + h;
                placed = true;
                break;
            }
        }
        if (!placed) {
            const bool allEmpty =
                std::all_of(p.columns.begin(), p.columns.end(), [](const auto& c) { return c.empty(); });
            if (allEmpty) {
                p.columns[0].push_back(s);
                height[0] = h;
            } else {
                p.dropped.push_back(s);
            }
        }
    }
    for (double h : height)
        p.height = std::max(p.height, h);
    return p;
}

SheetLayout::Result referenceResult(const std::vector<Section>& sections, const SheetLayout::Packing& p,
                                    std::int64_t n, const SheetDensity& d, double w) {
    SheetLayout::Result r;
    for (const auto& column : p.columns) {
        if (!column.empty())
            r.columns.push_back(column);
    }
    r.density = d;
    r.columnWidth = w;
    r.width = static_cast<double>(n) * w + static_cast<double>(std::max<std::int64_t>(n - 1, 0)) * 26 + 56;
    r.columnsHeight = p.height;
    for (std::size_t s : p.dropped) {
        r.droppedMenus.push_back(sections[s].first);
        r.droppedRows += static_cast<std::int64_t>(sections[s].second.size());
    }
    return r;
}

SheetLayout::Result referencePlan(const std::vector<Section>& sections, Size available, double chrome) {
    const double inner = available.width - 56;
    const double budget = std::max(available.height - 56 - chrome, 220.0);
    const double span = inner + 26;
    for (const SheetDensity& d : {SheetDensity::regular, SheetDensity::compact}) {
        for (double w : SheetMetrics::columnWidths) {
            auto limit = static_cast<std::int64_t>(span / (w + 26));
            if (limit < 2)
                limit = 1;
            for (std::int64_t n = 1; n <= limit; ++n) {
                const auto p = referencePack(sections, n, d, budget);
                if (p.dropped.empty())
                    return referenceResult(sections, p, n, d, w);
            }
        }
    }
    const std::int64_t n = std::max<std::int64_t>(static_cast<std::int64_t>(span / 241), 1);
    return referenceResult(sections, referencePack(sections, n, SheetDensity::compact, budget), n,
                           SheetDensity::compact, 215);
}

TEST(SheetLayout, PlanMatchesLiteralWalkOnRandomInputs) {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> sectionCount(0, 14);
    std::uniform_int_distribution<int> smallRows(0, 20);
    std::uniform_int_distribution<int> largeRows(30, 90);
    // Some inputs hold sections too tall for any budget.
    std::bernoulli_distribution withLarge(0.2);
    std::bernoulli_distribution large(0.1);
    std::bernoulli_distribution band(0.5);
    // Whole points, so that ties and exact fits come up.
    std::uniform_int_distribution<int> width(100, 3000);
    std::uniform_int_distribution<int> height(150, 1400);
    std::uniform_int_distribution<int> columnCount(1, 8);

    for (int i = 0; i < 5000; ++i) {
        std::vector<int> rows(static_cast<std::size_t>(sectionCount(random)));
        const bool mayBeLarge = withLarge(random);
        for (int& r : rows)
            r = mayBeLarge && large(random) ? largeRows(random) : smallRows(random);
        const auto sections = sectionsOf(rows);
        const Size available{static_cast<double>(width(random)), static_cast<double>(height(random))};
        const double chrome = band(random) ? withBand : withoutBand;
        SCOPED_TRACE(testing::Message()
                     << "case " << i << ": " << rows.size() << " sections, available " << available.width
                     << " x " << available.height << ", chrome " << chrome);

        ASSERT_EQ(SheetLayout::plan(sections, available, chrome), referencePlan(sections, available, chrome));

        const std::int64_t n = columnCount(random);
        const SheetDensity& d = band(random) ? SheetDensity::regular : SheetDensity::compact;
        const double budget = std::max(available.height - 56 - chrome, 220.0);
        ASSERT_EQ(SheetLayout::pack(sections, n, d, budget), referencePack(sections, n, d, budget));
    }
}

} // namespace
} // namespace pellam
