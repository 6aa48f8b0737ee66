// Reads geany's menu bar (about 600 items) through MenuScraper over the AT-SPI backend, and walks the
// same menus with the reference client (bench/atspi_walk.py, python3 + pyatspi), in one run. Needs a
// desktop: run it through scripts/bench-desktop.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "MenuScraper.h"
#include "platform/linux/AtspiAccessibility.h"

namespace {

using Clock = std::chrono::steady_clock;

// A child process, ended and reaped when this goes out of scope.
class Child {
public:
    // Runs argv; with talk, the child's stdin and stdout are pipes of ours.
    Child(std::vector<std::string> argv, bool talk) {
        int in[2] = {-1, -1};
        int out[2] = {-1, -1};
        if (talk && (pipe(in) != 0 || pipe(out) != 0))
            return;
        pid_ = fork();
        if (pid_ == 0) {
            if (talk) {
                dup2(in[0], STDIN_FILENO);
                dup2(out[1], STDOUT_FILENO);
            } else {
                std::freopen("/dev/null", "w", stdout);
                std::freopen("/dev/null", "w", stderr);
            }
            std::vector<char*> args;
            for (auto& a : argv)
                args.push_back(a.data());
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        if (talk) {
            close(in[0]);
            close(out[1]);
            to_ = fdopen(in[1], "w");
            from_ = fdopen(out[0], "r");
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (to_)
            std::fclose(to_);
        if (from_)
            std::fclose(from_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    pid_t pid() const { return pid_; }
    // Sends one line and reads one back.
    std::string ask(const char* line) {
        char buffer[256] = {};
        if (!to_ || !from_ || std::fputs(line, to_) < 0 || std::fflush(to_) != 0 ||
            !std::fgets(buffer, sizeof buffer, from_))
            return {};
        return buffer;
    }

private:
    pid_t pid_ = -1;
    std::FILE* to_ = nullptr;
    std::FILE* from_ = nullptr;
};

struct Geany {
    std::string config = "/tmp/pellam-bench-geany-" + std::to_string(getpid());
    Child app{{"/usr/bin/geany", "-i", "-s", "-c", config}, false};
    ~Geany() { std::filesystem::remove_all(config); }
};

Geany& geany() {
    static Geany instance;
    return instance;
}

std::vector<double> pellamSamples;
std::vector<double> referenceSamples;

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_MenuScraperOverAtspi(benchmark::State& state) {
    pellam::platform::AtspiAccessibility ax;
    pellam::MenuScraper scraper(ax);
    // Wait until geany is up and its menus read whole once.
    std::int64_t items = 0;
    for (int tries = 0; tries < 100 && items < 400; ++tries) {
        auto result = scraper.scrape(geany().app.pid());
        items = result.truncated ? 0 : result.visited;
        if (items < 400)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (items < 400) {
        state.SkipWithError("geany's menu bar could not be read");
        return;
    }
    for (auto _ : state) {
        const auto start = Clock::now();
        auto result = scraper.scrape(geany().app.pid());
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        benchmark::DoNotOptimize(result);
        items = result.visited;
        pellamSamples.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["items"] = static_cast<double>(items);
}

void BM_ReferenceClientPyatspi(benchmark::State& state) {
    const std::string script = std::filesystem::path(PELLAM_BENCH_DIR) / "atspi_walk.py";
    Child walker({"/usr/bin/python3", script, std::to_string(geany().app.pid())}, true);
    double items = 0;
    for (auto _ : state) {
        double seconds = 0;
        const std::string reply = walker.ask("walk\n");
        if (std::sscanf(reply.c_str(), "%lf %lf", &seconds, &items) != 2 || items < 400) {
            state.SkipWithError("the reference client could not walk geany's menus");
            return;
        }
        referenceSamples.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["items"] = items;
}

BENCHMARK(BM_MenuScraperOverAtspi)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_ReferenceClientPyatspi)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double ours = median(pellamSamples);
    const double reference = median(referenceSamples);
    if (ours > 0 && reference > 0)
        std::printf(
            "geany menu bar, median: MenuScraper over AT-SPI %.1f ms, pyatspi %.1f ms, %.1fx faster\n",
            ours * 1e3, reference * 1e3, reference / ours);
    return 0;
}
