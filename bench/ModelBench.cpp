// The shortcut model's hot paths: the title normaliser (run on every title when a menu is read and on every
// clicked label) and the index cache's encode and decode.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "AppIndex.h"
#include "Normalize.h"

namespace {

using pellam::AppIndex;
using pellam::KeyCombo;
using pellam::MenuCommand;
using pellam::Normalize;

const std::vector<std::string>& asciiTitles() {
    static const std::vector<std::string> titles = {
        "Save As…",     "Open Recent ▸",         "Zoom In",      "Export (PDF)", "  Save As…  ",
        "Go to...",     "Paste and Match Style", "Find Next",    "New Tab",      "Print:",
        "Show Sidebar", "Undo Typing",           "Close Window", "Select All",   "Move Tab to New Window",
    };
    return titles;
}

const std::vector<std::string>& unicodeTitles() {
    static const std::vector<std::string> titles = {
        "Café öffnen…",      "Ｆｉｌｅ",       "Größe ändern",    "Exporter en PDF…", "Rückgängig: Tippen",
        "Enregistrer sous…", "Nächster Tab ›", "Zoom\u200DIn",    "Édition",          "ファイルを開く…",
        "Сохранить как…",    "Cafe\u0301 ▸",   "Ausschneiden ⌃X", "Προβολή",          "한글 보기",
    };
    return titles;
}

// Time per title, cycling through the list.
void normalizeTitles(benchmark::State& state, const std::vector<std::string>& titles) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Normalize::command(titles[i]));
        i = i + 1 == titles.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_NormalizeAscii(benchmark::State& state) {
    normalizeTitles(state, asciiTitles());
}
void BM_NormalizeNonAscii(benchmark::State& state) {
    normalizeTitles(state, unicodeTitles());
}
BENCHMARK(BM_NormalizeAscii)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_NormalizeNonAscii)->Repetitions(5)->ReportAggregatesOnly(true);

// One title at a time, labelled, for the slowest case.
void BM_NormalizeTitle(benchmark::State& state) {
    const auto index = static_cast<std::size_t>(state.range(0));
    const bool ascii = index < asciiTitles().size();
    const std::string& title = ascii ? asciiTitles()[index] : unicodeTitles()[index - asciiTitles().size()];
    for (auto _ : state)
        benchmark::DoNotOptimize(Normalize::command(title));
    state.SetLabel(title);
}
BENCHMARK(BM_NormalizeTitle)->DenseRange(0, 29);

void BM_IsPlausibleCommand(benchmark::State& state) {
    std::size_t i = 0;
    const auto& titles = unicodeTitles();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Normalize::isPlausibleCommand(titles[i]));
        i = i + 1 == titles.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_IsPlausibleCommand);

// A large application: 4,000 commands across twelve menus, a mix of ASCII and accented titles.
AppIndex largeIndex() {
    static const char* menus[] = {"File",  "Edit",  "View",   "Insert", "Format",  "Arrange",
                                  "Tools", "Table", "Window", "Help",   "Édition", "Ｆｉｌｅ"};
    AppIndex index;
    index.bundleID = "org.example.BigSuite";
    index.appName = "Big Suite";
    index.bundleVersion = "12.4 (8812)";
    index.commands.reserve(4000);
    for (int i = 0; i < 4000; ++i) {
        const std::string menu = menus[i % 12];
        const std::string title = (i % 3 == 0 ? "Größe ändern " : "Paste and Match Style ") +
                                  std::to_string(i) + (i % 2 ? "…" : "");
        index.commands.emplace_back(menu, title, KeyCombo(KeyCombo::Modifiers(8 | (i % 16)), "K"));
    }
    index.unreadableMenus = {"Scripts", "Services"};
    index.truncated = false;
    index.scrapedAt = pellam::Date(736123456.789);
    return index;
}

void BM_AppIndexEncode(benchmark::State& state) {
    const AppIndex index = largeIndex();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = index.encode();
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_AppIndexEncode)->Unit(benchmark::kMillisecond);

void BM_AppIndexDecode(benchmark::State& state) {
    const std::string text = largeIndex().encode();
    for (auto _ : state)
        benchmark::DoNotOptimize(AppIndex::decode(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_AppIndexDecode)->Unit(benchmark::kMillisecond);

void BM_AppIndexEncodeDecode(benchmark::State& state) {
    const AppIndex index = largeIndex();
    for (auto _ : state)
        benchmark::DoNotOptimize(AppIndex::decode(index.encode()));
}
BENCHMARK(BM_AppIndexEncodeDecode)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
