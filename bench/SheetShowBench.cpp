// From the hold timer firing to the sheet painted on screen, for an application of 600 commands: the
// detector's show step, the controller's data and measuring, the panel's placement and its first paint,
// and the round trip to the X server. Run inside a desktop (scripts/bench-desktop); elsewhere it runs on
// the offscreen platform.
#include <string>
#include <vector>

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <benchmark/benchmark.h>

#include "IndexCache.h"
#include "UsageStore.h"
#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeSettingsStore.h"
#include "platform/fake/FakeShortcutsWindows.h"
#include "platform/fake/FakeWorkspace.h"
#include "presentation/OverlayPanel.h"
#include "presentation/SheetController.h"
#include "scrape/ScrapeService.h"
#include "support/TempDir.h"
#include "trigger/HoldDetector.h"

namespace pellam {
namespace {

constexpr std::int32_t editorPID = 4242;

// 600 commands in 12 menus, titles of everyday length, a few with two shortcuts.
AppIndex sixHundredCommands() {
    AppIndex index;
    index.bundleID = "org.example.Editor";
    index.appName = "Editor";
    index.bundleVersion = "1";
    index.scrapedAt = Date::now();
    const std::vector<std::string> keys{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                        "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
    using M = KeyCombo::Modifiers;
    const M modifiers[] = {M::control, M({M::control, M::shift}), M({M::control, M::option}), M::option};
    for (int i = 0; i < 600; ++i) {
        const std::string menu = "Menu " + std::to_string(i / 50 + 1);
        const std::string title =
            "Command number " + std::to_string(i) + (i % 3 == 0 ? " with a longer title" : "");
        index.commands.emplace_back(menu, title, KeyCombo(modifiers[i % 4], keys[i % keys.size()]));
    }
    return index;
}

// Counts the panel's finished paints.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return QObject::eventFilter(watched, event);
    }
    int paints = 0;
};

void SheetFromTimerToScreen(benchmark::State& state) {
    platform::FakeClock clock;
    platform::FakeAccessibility accessibility{clock};
    platform::FakeWorkspace workspace;
    platform::FakeSettingsStore settings;
    settings.set("holdDelay", 0.25);
    test::TempDir dir;
    IndexCache cache{dir / "indexes"};
    cache.store(sixHundredCommands());
    UsageStore store{dir / "usage.json"};
    workspace.launch({editorPID, "org.example.Editor", "Editor", "", "1", true});
    workspace.activate(editorPID);
    platform::FakeShortcutsWindows shortcutsWindows;
    ScrapeService scraper{cache,
                          workspace,
                          accessibility,
                          {{IndexSource::shortcutsWindow, &shortcutsWindows}},
                          "org.pellam.Pellam"};
    scraper.start();
    SheetController sheet{scraper, store, accessibility, workspace, settings};
    HoldDetector hold{settings};
    hold.onShow = [&] { sheet.show(); };
    hold.onHide = [&] {
        if (sheet.panel()) {
            sheet.panel()->dismiss(false);
        }
    };
    hold._delayOverride = 0; // the timer fires at the next turn of the loop

    // Shows the sheet once outside the measurement, so the panel exists and can be watched.
    // A release and a new press. The server finishes taking the last sheet away first, as it has long
    // done by the time a person presses the key again.
    const auto press = [&] {
        hold.handle(EventTap::FlagsChanged{0});
        QCoreApplication::processEvents();
        QGuiApplication::sync();
        QCoreApplication::processEvents();
        hold.handle(EventTap::FlagsChanged{platform::ModifierFlag::control});
    };
    press();
    while (!sheet.panel()) {
        QCoreApplication::processEvents();
    }
    PaintCounter counter;
    sheet.panel()->installEventFilter(&counter);

    for (auto _ : state) {
        state.PauseTiming();
        press();
        const int before = counter.paints;
        state.ResumeTiming();

        // The timer fires, the show step runs one turn later, the panel is placed and painted.
        while (counter.paints == before) {
            QCoreApplication::processEvents();
        }
        QGuiApplication::sync();
    }
    hold.handle(EventTap::FlagsChanged{0});
    scraper.stop();
    state.counters["commands"] = 600;
}
BENCHMARK(SheetFromTimerToScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace pellam

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
