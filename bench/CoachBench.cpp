// The coach on the desktop, with the real backends and the GTK fixture app in front (run inside a desktop
// by scripts/bench-desktop):
// - picks: from the release of the third slow pick of a command to the teaching toast painted, the hit
//   test included, for five commands (a day allows six toasts);
// - a stopped application: while the fixture app is stopped (SIGSTOP) and clicks on it keep arriving,
//   how long each input event waits for the main thread, and how many hit tests are ever under way or
//   waiting at once.
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>

#include "AXElement.h"
#include "BenchChild.h"
#include "coach/NudgeController.h"
#include "platform/fake/FakeSettingsStore.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/EwmhWorkspace.h"
#include "platform/linux/ProgramShortcutsWindows.h"
#include "platform/linux/XInputSource.h"
#include "platform/linux/XkbKeyboardLayout.h"
#include "presentation/OverlayPanel.h"
#include "scrape/ScrapeService.h"
#include "shell/AppDelegate.h"

namespace pellam {
namespace {

using bench::Child;

// Runs the event loop for a while.
void pump(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

bool pumpUntil(const std::function<bool()>& condition, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void xdotool(const std::string& arguments) {
    if (std::system(("xdotool " + arguments).c_str()) != 0)
        std::fprintf(stderr, "xdotool %s failed\n", arguments.c_str());
}

std::string pointer(const platform::AXPoint& at) {
    return "mousemove " + std::to_string(int(at.x)) + " " + std::to_string(int(at.y));
}

// The accessibility backend, counting the hit tests under way at once.
class CountingAccessibility final : public platform::Accessibility {
public:
    explicit CountingAccessibility(platform::Accessibility& real) : real_(real) {}
    bool isProcessTrusted() override { return real_.isProcessTrusted(); }
    void requestTrust() override { real_.requestTrust(); }
    platform::AXElementHandle createApplication(std::int32_t pid) override {
        return real_.createApplication(pid);
    }
    platform::AXElementHandle createSystemWide() override { return real_.createSystemWide(); }
    platform::AXError setMessagingTimeout(const platform::AXElementHandle& element, float seconds) override {
        return real_.setMessagingTimeout(element, seconds);
    }
    platform::AXResult<platform::AXValue> copyAttributeValue(const platform::AXElementHandle& element,
                                                             std::string_view name) override {
        return real_.copyAttributeValue(element, name);
    }
    platform::AXResult<std::int64_t> attributeValueCount(const platform::AXElementHandle& element,
                                                         std::string_view name) override {
        return real_.attributeValueCount(element, name);
    }
    platform::AXResult<platform::AXElementHandle>
    copyElementAtPosition(const platform::AXElementHandle& systemWide, float x, float y,
                          std::optional<Date> releasedAt) override {
        const int now = ++underWay;
        int seen = mostUnderWay.load();
        while (now > seen && !mostUnderWay.compare_exchange_weak(seen, now)) {
        }
        ++hitTests;
        auto result = real_.copyElementAtPosition(systemWide, x, y, releasedAt);
        --underWay;
        return result;
    }
    platform::AXResult<std::int32_t> pid(const platform::AXElementHandle& element) override {
        return real_.pid(element);
    }

    std::atomic<int> underWay{0};
    std::atomic<int> mostUnderWay{0};
    std::atomic<int> hitTests{0};

private:
    platform::Accessibility& real_;
};

struct Figures {
    std::vector<double> seconds;
    void report(const char* what, double scale, const char* unit) {
        if (seconds.empty()) {
            std::printf("%s: no samples\n", what);
            return;
        }
        std::sort(seconds.begin(), seconds.end());
        const auto at = [&](double q) { return seconds[std::size_t(q * double(seconds.size() - 1) + 0.5)]; };
        std::printf("%s: median %.2f %s, 99th percentile %.2f %s, most %.2f %s (%zu samples)\n", what,
                    at(0.5) * scale, unit, at(0.99) * scale, unit, seconds.back() * scale, unit,
                    seconds.size());
    }
};

int run(int argc, char** argv) {
    QApplication application(argc, argv);
    const std::filesystem::path dir = "/tmp/pellam-bench-coach-" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);

    Child app(
        {PELLAM_FIXTURE_APP, std::string(PELLAM_FIXTURE_MENUS) + "/full.json", "--title", "Coach bench"},
        true);
    if (app.ask("").rfind("ready", 0) != 0) {
        std::fprintf(stderr, "the fixture app did not start\n");
        return 1;
    }
    xdotool("search --sync --onlyvisible --pid " + std::to_string(app.pid()) + " \"\" windowactivate --sync");

    platform::AtspiAccessibility atspi;
    CountingAccessibility accessibility(atspi);
    platform::XInputSource input;
    platform::EwmhWorkspace workspace;
    platform::XkbKeyboardLayout layout;
    platform::FakeSettingsStore settings;
    platform::ProgramShortcutsWindows shortcutsWindows;
    AppDelegate delegate({accessibility,
                          input,
                          workspace,
                          layout,
                          settings,
                          {{IndexSource::shortcutsWindow, &shortcutsWindows}}},
                         {dir / "usage.json", dir / "indexes", "org.pellam.Pellam", {}});
    delegate.applicationDidFinishLaunching();
    if (!pumpUntil(
            [&] { return delegate.scraper().index() && !delegate.scraper().index()->commands.empty(); },
            20'000)) {
        std::fprintf(stderr, "the fixture app's menus were not read\n");
        return 1;
    }

    // Every input signal: how long it waited for the main thread since the input source saw it.
    Figures waits;
    std::optional<Date> lastRelease;
    auto handled = delegate.tap().onSignal;
    delegate.tap().onSignal = [&](const EventTap::Signal& signal) {
        if (const auto* up = std::get_if<EventTap::MouseUp>(&signal)) {
            waits.seconds.push_back(Date::now() - up->when);
            lastRelease = up->when;
        } else if (const auto* down = std::get_if<EventTap::MouseDown>(&signal)) {
            waits.seconds.push_back(Date::now() - down->when);
        }
        handled(signal);
    };

    // Where File and its items are.
    const auto root = AXElement::application(atspi, app.pid(), 2.0f);
    const auto bar = root.element("AXMenuBar");
    if (!bar || bar->children().size() < 2) {
        std::fprintf(stderr, "no menu bar\n");
        return 1;
    }
    const auto file = bar->children()[1];
    const auto centre = [](const AXElement& element) -> std::optional<platform::AXPoint> {
        const auto position = element.point("AXPosition");
        const auto size = element.size("AXSize");
        if (!position || !size)
            return std::nullopt;
        return platform::AXPoint{position->x + size->width / 2, position->y + size->height / 2};
    };
    const auto title = centre(file);
    xdotool(pointer(*title) + " click 1");
    pump(600);
    std::vector<std::pair<std::string, platform::AXPoint>> items;
    for (const auto& item : file.children().front().children()) {
        const auto name = item.title();
        const auto at = centre(item);
        if (name && at &&
            (*name == "Save" || *name == "Open…" || *name == "Print…" || *name == "Close" ||
             *name == "Save As..."))
            items.emplace_back(*name, *at);
    }
    xdotool("key Escape");
    pump(300);

    // The toast's first paint after each third pick.
    Figures toasts;
    std::optional<Date> painted;
    struct PaintWatch : QObject {
        std::function<void()> onPaint;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint && onPaint)
                if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow())
                    onPaint();
            return QObject::eventFilter(watched, event);
        }
    } watch;
    watch.onPaint = [&] {
        if (!painted && delegate.nudge().panel() && delegate.nudge().panel()->isVisible())
            painted = Date::now();
    };
    application.installEventFilter(&watch);
    for (const auto& [name, at] : items) {
        for (int pick = 0; pick < 3; ++pick) {
            painted.reset();
            xdotool(pointer(*title) + " click 1");
            pump(600);
            xdotool(pointer(at)); // a hand rests on the item a moment before it clicks
            pump(150);
            xdotool("click 1");
            pump(150);
        }
        if (pumpUntil([&] { return painted.has_value(); }, 2'000) && lastRelease)
            toasts.seconds.push_back(*painted - *lastRelease);
        else
            std::fprintf(stderr, "no toast for %s\n", name.c_str());
        xdotool("key Escape"); // hides the toast, closes whatever the command opened
        pump(400);
    }
    application.removeEventFilter(&watch);

    // The fixture app stopped, clicks on its window arriving every 0.2 s.
    waits.seconds.clear();
    const int before = accessibility.hitTests.load();
    accessibility.mostUnderWay = 0;
    ::kill(app.pid(), SIGSTOP);
    const int clicks = 40;
    std::atomic<bool> clicked{false};
    std::thread clicker([&] {
        for (int i = 0; i < clicks; ++i) {
            std::system(("xdotool mousemove " + std::to_string(int(title->x)) + " " +
                         std::to_string(int(title->y) + 120) + " click 1")
                            .c_str());
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        clicked = true;
    });
    while (!clicked)
        pump(20);
    clicker.join();
    pump(1'000); // what is still waiting finishes or times out
    ::kill(app.pid(), SIGCONT);

    std::printf("coach, GTK fixture app (real backends)\n");
    toasts.report("third slow pick's release to the teaching toast painted", 1e3, "ms");
    waits.report("stopped app, input event to its signal handled on the main thread", 1e3, "ms");
    std::printf("stopped app: %d clicks, %d hit tests, at most %d under way at once\n", clicks,
                accessibility.hitTests.load() - before, accessibility.mostUnderWay.load());
    delegate.applicationWillTerminate();
    std::filesystem::remove_all(dir);
    return 0;
}

} // namespace
} // namespace pellam

int main(int argc, char** argv) {
    return pellam::run(argc, argv);
}
