// Menu-bar reads through MenuScraper over the AT-SPI backend, in a desktop (run through
// scripts/bench-desktop):
// - warm reads of real applications, a GTK 3 one (geany, about 600 items) and a Qt 5 one (FeatherPad),
//   each beside the reference client (bench/atspi_walk.py, python3 + pyatspi) walking the same menus in
//   the same run;
// - cold reads of the fixture apps' 3,903-item menu bar (large.json): each launch of the app is read
//   once, by a backend that was listening before the app started, as in a session; then again with
//   both cores busy.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BenchChild.h"
#include "MenuScraper.h"
#include "platform/linux/AtspiAccessibility.h"

namespace {

using pellam::bench::Child;
using Clock = std::chrono::steady_clock;

// Processes that keep the machine's cores busy while they exist.
class BusyCores {
public:
    explicit BusyCores(int count) {
        for (int i = 0; i < count; ++i) {
            const pid_t pid = fork();
            if (pid == 0)
                for (volatile unsigned long spin = 0;;)
                    spin = spin + 1;
            if (pid > 0)
                pids_.push_back(pid);
        }
    }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;
    ~BusyCores() {
        for (pid_t pid : pids_) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

private:
    std::vector<pid_t> pids_;
};

// A real application under test, started once with a home of its own.
struct RealApp {
    std::string label;
    std::filesystem::path home;
    std::unique_ptr<Child> child;
};

std::map<std::string, RealApp>& realApps() {
    static std::map<std::string, RealApp> apps;
    return apps;
}

// Started at the first call for its label; `again` ends the running one and starts it anew.
RealApp& realApp(const std::string& label, bool again = false) {
    if (again)
        realApps().erase(label);
    auto [it, inserted] = realApps().try_emplace(label);
    if (inserted) {
        RealApp& app = it->second;
        app.label = label;
        app.home = "/tmp/pellam-bench-" + label + "-" + std::to_string(getpid());
        std::filesystem::create_directories(app.home);
        if (label == "geany")
            app.child = std::make_unique<Child>(
                std::vector<std::string>{"/usr/bin/geany", "-i", "-s", "-c", app.home.string()}, false);
        else
            app.child = std::make_unique<Child>(std::vector<std::string>{"/usr/bin/featherpad"}, false,
                                                std::vector<std::string>{"HOME=" + app.home.string()});
    }
    return it->second;
}

std::map<std::string, std::vector<double>> samples; // seconds, by benchmark

void report(const std::string& name, std::vector<double> v, double scale = 1e3) {
    if (v.empty())
        return;
    std::sort(v.begin(), v.end());
    std::printf("%s: median %.1f ms (%.1f to %.1f over %zu)\n", name.c_str(), v[v.size() / 2] * scale,
                v.front() * scale, v.back() * scale, v.size());
}

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Whether the application's menu bar shows at least `minimumItems` within about 200 tries.
bool menusShown(const pellam::MenuScraper& scraper, pid_t pid, std::int64_t minimumItems) {
    for (int tries = 0; tries < 200; ++tries) {
        const auto result = scraper.scrape(pid);
        if (!result.truncated && result.visited >= minimumItems)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Warm reads: the menu bar read whole once first, then timed.
void readWarm(benchmark::State& state, const std::string& label, std::int64_t minimumItems) {
    pellam::platform::AtspiAccessibility ax;
    pellam::MenuScraper scraper(ax);
    bool shown = menusShown(scraper, realApp(label).child->pid(), minimumItems);
    if (!shown) {
        // Now and then a Qt application on a loaded machine starts without publishing its menu bar, to any
        // client: it is given one more start.
        std::fprintf(stderr, "%s showed no menu bar; starting it again\n", label.c_str());
        shown = menusShown(scraper, realApp(label, true).child->pid(), minimumItems);
    }
    const pid_t pid = realApp(label).child->pid();
    std::int64_t items = 0;
    if (!shown) {
        state.SkipWithError((label + "'s menu bar could not be read").c_str());
        return;
    }
    for (auto _ : state) {
        const auto start = Clock::now();
        auto result = scraper.scrape(pid);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        benchmark::DoNotOptimize(result);
        items = result.visited;
        samples[label + " pellam"].push_back(seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["items"] = static_cast<double>(items);
}

void walkReference(benchmark::State& state, const std::string& label, double minimumItems) {
    const std::string script = std::filesystem::path(PELLAM_BENCH_DIR) / "atspi_walk.py";
    Child walker({"/usr/bin/python3", script, std::to_string(realApp(label).child->pid())}, true);
    double items = 0;
    for (auto _ : state) {
        double seconds = 0;
        const std::string reply = walker.ask("walk\n");
        if (std::sscanf(reply.c_str(), "%lf %lf", &seconds, &items) != 2 || items < minimumItems) {
            state.SkipWithError(("the reference client could not walk " + label + "'s menus").c_str());
            return;
        }
        samples[label + " pyatspi"].push_back(seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["items"] = items;
}

// One cold read per launch of a fixture app with large.json, with `busy` cores kept busy meanwhile.
void readCold(benchmark::State& state, const std::string& label, const char* program, int busy) {
    pellam::platform::AtspiAccessibility ax;
    for (int tries = 0; tries < 100 && !ax.listening(); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::string menus = std::filesystem::path(PELLAM_FIXTURE_MENUS) / "large.json";
    std::int64_t commands = 0;
    for (auto _ : state) {
        Child app({program, menus}, true);
        if (app.ask("").rfind("ready", 0) != 0) {
            state.SkipWithError("the fixture app did not start");
            return;
        }
        std::optional<BusyCores> load;
        if (busy > 0)
            load.emplace(busy);
        const auto start = Clock::now();
        auto result = pellam::MenuScraper(ax).scrape(app.pid());
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        load.reset();
        commands = static_cast<std::int64_t>(result.commands.size());
        if (result.truncated || commands < 3900) {
            state.SkipWithError("the cold read came back incomplete");
            return;
        }
        samples["large.json cold " + label + (busy > 0 ? " busy" : "")].push_back(seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["commands"] = static_cast<double>(commands);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The real applications first, each with its reference walk right after it.
    benchmark::RegisterBenchmark("MenuScraperOverAtspi/geany", readWarm, "geany", 400)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(15);
    benchmark::RegisterBenchmark("ReferenceClientPyatspi/geany", walkReference, "geany", 400.0)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(7);
    benchmark::RegisterBenchmark("MenuScraperOverAtspi/FeatherPad", readWarm, "featherpad", 100)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(15);
    benchmark::RegisterBenchmark("ReferenceClientPyatspi/FeatherPad", walkReference, "featherpad", 100.0)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(7);
    for (int busy : {0, 2}) {
        const std::string load = busy > 0 ? "/BusyCores:2" : "";
        benchmark::RegisterBenchmark(("ColdRead/GtkFixtureLarge" + load).c_str(), readCold, "GTK",
                                     PELLAM_FIXTURE_APP, busy)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
        benchmark::RegisterBenchmark(("ColdRead/QtFixtureLarge" + load).c_str(), readCold, "Qt",
                                     PELLAM_FIXTURE_APP_QT, busy)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    for (const char* label : {"geany", "featherpad"}) {
        const double ours = median(samples[std::string(label) + " pellam"]);
        const double reference = median(samples[std::string(label) + " pyatspi"]);
        report(std::string(label) + " menu bar, MenuScraper over AT-SPI",
               samples[std::string(label) + " pellam"]);
        report(std::string(label) + " menu bar, pyatspi reference walk",
               samples[std::string(label) + " pyatspi"]);
        if (ours > 0 && reference > 0)
            std::printf("%s: MenuScraper %.1fx faster than the reference walk (medians)\n", label,
                        reference / ours);
    }
    report("large.json (3,903 items), cold read, GTK fixture", samples["large.json cold GTK"]);
    report("large.json (3,903 items), cold read, Qt fixture", samples["large.json cold Qt"]);
    report("large.json, cold read, GTK fixture, both cores busy", samples["large.json cold GTK busy"]);
    report("large.json, cold read, Qt fixture, both cores busy", samples["large.json cold Qt busy"]);
    for (auto& [label, app] : realApps()) {
        app.child.reset();
        std::filesystem::remove_all(app.home);
    }
    return 0;
}
