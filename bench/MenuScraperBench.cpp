#include <benchmark/benchmark.h>

#include "MenuScraper.h"
#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeMenuBuilder.h"

namespace {

using namespace pellam;
using namespace pellam::platform;
using M = FakeMenuBuilder;

// 4,000 items: 10 menus of 334 items, every tenth opening a two-item submenu, shortcuts on most.
FakeNode largeMenuBar() {
    std::vector<FakeNode> menus;
    for (int m = 0; m < 10; ++m) {
        std::vector<FakeNode> items;
        for (int i = 0; i < 334; ++i) {
            const std::string title = "Command " + std::to_string(m) + "." + std::to_string(i) + "…";
            std::optional<FakeShortcut> shortcut;
            if (i % 7 != 0) {
                shortcut = FakeShortcut{std::string(1, static_cast<char>('a' + i % 26)), std::nullopt,
                                        std::nullopt, i % 4};
            }
            std::vector<FakeNode> submenu;
            if (i % 10 == 9) {
                submenu = {M::item(title + " A", FakeShortcut{{}, 96, {}, 0}), M::item(title + " B")};
            }
            items.push_back(M::item(title, shortcut, std::move(submenu)));
        }
        menus.push_back(M::topMenu("Menu " + std::to_string(m), std::move(items)));
    }
    return M::menuBar(std::move(menus));
}

void BM_ScrapeFourThousandItems(benchmark::State& state) {
    FakeClock clock;
    FakeAccessibility ax(clock);
    ax.addApplication(100, largeMenuBar());
    MenuScraper scraper(ax);
    scraper.maxItems = 1'000'000; // count every item rather than stop at the limit
    std::int64_t visited = 0;
    for (auto _ : state) {
        auto result = scraper.scrape(100);
        visited = result.visited;
        benchmark::DoNotOptimize(result);
    }
    state.counters["items"] = static_cast<double>(visited);
}
BENCHMARK(BM_ScrapeFourThousandItems)->Unit(benchmark::kMillisecond);

} // namespace
