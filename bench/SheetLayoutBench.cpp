// The sheet's column layout, which the view runs several times per rendering. Targets: 12 sections of
// 600 rows in all under 50 µs, 100 sections of 4,000 rows under 1 ms.
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "SheetData.h"
#include "SheetLayout.h"

namespace {

using pellam::AppIndex;
using pellam::KeyCombo;
using pellam::SheetData;
using pellam::SheetLayout;
using pellam::Size;

// Sections of uneven length, like real menus (weights 1 to 9), with the given total of rows.
std::vector<AppIndex::Section> sectionsOf(std::int64_t count, std::int64_t totalRows) {
    std::vector<std::int64_t> weights;
    std::int64_t weightSum = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        weights.push_back(1 + (i * 7) % 9);
        weightSum += weights.back();
    }
    std::vector<AppIndex::Section> sections;
    std::int64_t left = totalRows;
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t rows = i + 1 == count ? left : totalRows * weights[i] / weightSum;
        left -= rows;
        const std::string menu = "Menu " + std::to_string(i);
        AppIndex::Section section{menu, {}};
        for (std::int64_t r = 0; r < rows; ++r) {
            section.second.push_back({menu,
                                      "Command " + std::to_string(r),
                                      "command " + std::to_string(r),
                                      {KeyCombo(KeyCombo::Modifiers::command, "K")}});
        }
        sections.push_back(std::move(section));
    }
    return sections;
}

// Arguments: sections, rows, screen width, screen height (the sheet gets 0.9 and 0.84 of them). The
// first four are the targets; the last two fit, or nearly, so every trial packing runs deep.
void BM_SheetPlan(benchmark::State& state) {
    const auto sections = sectionsOf(state.range(0), state.range(1));
    const Size available =
        SheetData::availableIn({static_cast<double>(state.range(2)), static_cast<double>(state.range(3))});
    SheetLayout::Result result;
    for (auto _ : state) {
        result = SheetLayout::plan(sections, available, SheetLayout::chromeWithBand);
        benchmark::DoNotOptimize(result);
    }
    state.counters["columns"] = static_cast<double>(result.columns.size());
    state.counters["droppedRows"] = static_cast<double>(result.droppedRows);
    state.SetLabel(result.droppedMenus.empty() ? "fits" : "fallback");
}
BENCHMARK(BM_SheetPlan)
    ->ArgNames({"sections", "rows", "screenW", "screenH"})
    ->Args({12, 600, 1920, 1080})
    ->Args({12, 600, 1280, 720})
    ->Args({100, 4000, 1920, 1080})
    ->Args({100, 4000, 1280, 720})
    ->Args({12, 100, 1920, 1080})
    ->Args({100, 400, 1920, 1080})
    ->Unit(benchmark::kMicrosecond);

} // namespace
