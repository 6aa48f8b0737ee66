// The sheet view of a large application: measuring and placing everything when the sheet opens, then
// painting it. Target: 600 commands built and painted well under 16 ms, so the sheet shows within a frame.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include "Bundle.h"
#include "L10n.h"
#include "SheetData.h"
#include "view/SheetView.h"

namespace {

using pellam::AppIndex;
using pellam::KeyCombo;
using pellam::SheetData;
using pellam::SheetView;
using Mod = KeyCombo::Modifiers;

// Fonts and painting need a Qt application; the benchmarks share one, made on first use.
void ensureApplication() {
    if (QCoreApplication::instance() != nullptr)
        return;
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "pellam_bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
    const pellam::Bundle bundle(PELLAM_RESOURCES_DIR);
    pellam::L10n::setBundleProvider([bundle] { return bundle; });
    pellam::L10n::setSelectedIdentifier([] { return std::optional<std::string>("en"); });
}

// `total` commands in 40 menus of uneven length, with titles and shortcuts of real variety: one in
// five has a second shortcut, one in seven is learned; the band holds four picks.
SheetData bigSheet(std::int64_t total, double screenWidth, double screenHeight) {
    static const char* words[] = {"Open",   "Recent", "Export", "Selection",
                                  "Window", "Zoom",   "Format", "Line"};
    static const char* keys[] = {"K", "S", "\u2190", "F5", "+", "\u2326", "Space", "1"};
    const Mod modifiers[] = {Mod::control, Mod{Mod::control, Mod::shift}, Mod::option,
                             Mod{Mod::control, Mod::option, Mod::shift}};
    SheetData data;
    data.appName = "Large Editor";
    std::int64_t left = total;
    constexpr int menus = 40;
    for (int s = 0; s < menus; ++s) {
        const std::int64_t rows =
            std::max<std::int64_t>(1, s == menus - 1 ? left : total * (1 + (s * 7) % 9) / (5 * menus));
        left -= rows;
        AppIndex::Section section{"Menu " + std::to_string(s), {}};
        for (std::int64_t r = 0; r < rows; ++r) {
            const auto i = static_cast<std::size_t>(r + s);
            AppIndex::CommandRow row{section.first,
                                     std::string(words[i % 8]) + " " + words[(i / 3) % 8] + " " +
                                         std::to_string(r),
                                     section.first + std::to_string(r),
                                     {KeyCombo(modifiers[i % 4], keys[i % 8])}};
            if (r % 5 == 0)
                row.combos.push_back(KeyCombo(modifiers[(i + 1) % 4], keys[(i + 3) % 8]));
            if (r % 7 == 0)
                data.learned.insert(row.key);
            section.second.push_back(std::move(row));
        }
        data.sections.push_back(std::move(section));
    }
    for (int k = 0; k < 4; ++k)
        data.forYou.push_back({data.sections[k].second.front(), 9 - k});
    data.available = SheetData::availableIn({screenWidth, screenHeight});
    return data;
}

QImage canvasFor(const SheetView& view, double pixelRatio) {
    QImage image((view.size() * pixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    return image;
}

void paint(const SheetView& view, QImage& image) {
    image.fill(Qt::transparent);
    QPainter painter(&image);
    view.paint(painter);
}

// Argument: commands, on a 1920 x 1080 screen.
void BM_SheetViewBuild(benchmark::State& state) {
    ensureApplication();
    const SheetData data = bigSheet(state.range(0), 1920, 1080);
    for (auto _ : state) {
        SheetView view(data);
        benchmark::DoNotOptimize(view);
    }
}
BENCHMARK(BM_SheetViewBuild)->ArgNames({"commands"})->Arg(100)->Arg(600)->Unit(benchmark::kMillisecond);

// Arguments: commands, screen size in points, device pixel ratio. A 1920 x 1080 screen has room for
// about a third of 600 commands (the rest are left out); 3840 x 2160 points show nearly all of them.
void BM_SheetViewBuildAndPaint(benchmark::State& state) {
    ensureApplication();
    const SheetData data =
        bigSheet(state.range(0), static_cast<double>(state.range(1)), static_cast<double>(state.range(2)));
    const double ratio = static_cast<double>(state.range(3));
    QImage image = canvasFor(SheetView(data), ratio);
    for (auto _ : state) {
        const SheetView view(data);
        paint(view, image);
        benchmark::DoNotOptimize(image.constBits());
    }
    const SheetView view(data);
    state.counters["columns"] = static_cast<double>(view.plan().columns.size());
    state.counters["droppedRows"] = static_cast<double>(view.plan().droppedRows);
}
BENCHMARK(BM_SheetViewBuildAndPaint)
    ->ArgNames({"commands", "screenW", "screenH", "ratio"})
    ->Args({600, 1920, 1080, 1})
    ->Args({600, 1920, 1080, 2})
    ->Args({600, 3840, 2160, 1})
    ->Args({100, 1920, 1080, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
