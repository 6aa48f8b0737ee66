// The menu bars of Firefox and Thunderbird read from the files they ship through GeckoMenuFiles, each
// program started headless with a fresh profile (and skipped when it is not installed), in English and in
// German (through its language pack, when it has one).
// - first: each read is the first of a fresh process (this program run again with --read-once), timed
//   inside it from the reader's construction to its answer: the archives' first opening, the markup's and
//   message files' first parse, the code's first page faults included; the process's start-up not. The
//   page cache stays warm: an untimed first run reads every file once.
// - repeat: one reader reading again and again in this process. The reader keeps nothing between reads,
//   so each reads every file again; what it saves is only the process's own first-time costs.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchChild.h"
#include "ShippedRead.h"
#include "platform/linux/bundles/GeckoMenuFiles.h"

namespace {

using pellam::bench::Child;
using pellam::bench::readInFreshProcess;
using pellam::bench::timedRead;
using pellam::platform::GeckoMenuFiles;
using Clock = std::chrono::steady_clock;

struct Program {
    const char* name;
    const char* executable;
    std::vector<std::string> arguments; // the profile's folder follows
    const char* englishFirstMenu;
};

const Program firefox{
    "Firefox", "/usr/lib/firefox-esr/firefox-esr", {"--headless", "--no-remote", "--profile"}, "File"};
const Program thunderbird{
    "Thunderbird", "/usr/lib/thunderbird/thunderbird", {"--headless", "--no-remote", "-profile"}, "File"};

// The processor time a process has used so far, in clock ticks; absent once it is gone.
std::optional<long long> processTicks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return std::nullopt;
    // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th of them.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    long long ticks = 0;
    for (int i = 1; i <= 13 && fields >> field; ++i) {
        if (i >= 12)
            ticks += std::atoll(field.c_str());
    }
    return ticks;
}

// The program, with a profile and a home of its own, until its start-up has settled (its processor time
// stands still for half a second), stopped by its pid at the end.
class Running {
public:
    explicit Running(const Program& program)
        : home_("/tmp/pellam-bench-gecko-" + std::string(program.name) + "-" + std::to_string(getpid())) {
        if (!std::filesystem::exists(program.executable))
            return;
        std::filesystem::create_directories(home_ / "profile");
        const std::string home = home_.string();
        std::vector<std::string> argv{program.executable};
        argv.insert(argv.end(), program.arguments.begin(), program.arguments.end());
        argv.push_back((home_ / "profile").string());
        child_ = std::make_unique<Child>(
            argv, false,
            std::vector<std::string>{"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config",
                                     "XDG_DATA_HOME=" + home + "/data", "XDG_CACHE_HOME=" + home + "/cache",
                                     "XDG_STATE_HOME=" + home + "/state", "MOZ_CRASHREPORTER_DISABLE=1"});
        auto last = processTicks(child_->pid());
        int still = 0;
        for (int tries = 0; tries < 120 && last && still < 2; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            const auto now = processTicks(child_->pid());
            still = now && *now == *last ? still + 1 : 0;
            last = now;
        }
        ready_ = last.has_value() && GeckoMenuFiles::build(child_->pid(), {}).has_value();
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
    ~Running() {
        child_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }

    pid_t pid() const { return ready_ ? child_->pid() : 0; }

private:
    std::filesystem::path home_;
    std::unique_ptr<Child> child_;
    bool ready_ = false;
};

// The program the benchmarks now read, started when a benchmark first asks for it; the one before is
// stopped first, so that its start-up or shut-down does not weigh on the other's figures.
class Programs {
public:
    const Running& running(const Program& program) {
        if (program_ != &program) {
            running_.reset();
            running_ = std::make_unique<Running>(program);
            program_ = &program;
        }
        return *running_;
    }

private:
    const Program* program_ = nullptr;
    std::unique_ptr<Running> running_;
};

using Samples = std::map<std::string, std::vector<double>>; // seconds, by case

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void report(const std::string& name, const std::vector<double>& wall, const std::vector<double>& cpu) {
    if (wall.empty())
        return;
    const auto [least, most] = std::minmax_element(wall.begin(), wall.end());
    std::printf("%s: median %.2f ms (%.2f to %.2f over %zu), processor time median %.2f ms\n", name.c_str(),
                median(wall) * 1e3, *least * 1e3, *most * 1e3, wall.size(), median(cpu) * 1e3);
}

// A German read that gave the English first menu did not use the language pack.
bool translatedAsAsked(const pellam::bench::ShippedRead& read, const Program& program,
                       const std::string& language) {
    return !read.firstTitle.empty() && (language != "de" || read.firstTitle != program.englishFirstMenu);
}

bool usable(benchmark::State& state, const Program& program, const Running& running,
            const std::string& language) {
    if (running.pid() == 0) {
        state.SkipWithError((std::string(program.name) + " did not start (is it installed?)").c_str());
        return false;
    }
    if (language != "en" && GeckoMenuFiles::build(running.pid(), {language})->language == "en-US") {
        state.SkipWithError((std::string(program.name) + " has no language pack for " + language).c_str());
        return false;
    }
    return true;
}

void readFirst(benchmark::State& state, const Program& program, const Running& running,
               const std::string& language, Samples& samples) {
    if (!usable(state, program, running, language))
        return;
    if (!readInFreshProcess(running.pid(), language)) { // untimed: the files into the page cache
        state.SkipWithError("the menu bar could not be read");
        return;
    }
    const std::string key = std::string(program.name) + " " + language;
    std::size_t shortcuts = 0;
    for (auto _ : state) {
        const auto read = readInFreshProcess(running.pid(), language);
        if (!read || !translatedAsAsked(*read, program, language)) {
            state.SkipWithError("a first read came back empty or untranslated");
            return;
        }
        shortcuts = read->shortcuts;
        samples["first " + key].push_back(read->seconds);
        samples["first cpu " + key].push_back(read->cpuSeconds);
        state.SetIterationTime(read->seconds);
    }
    state.counters["shortcuts"] = static_cast<double>(shortcuts);
}

void readAgain(benchmark::State& state, const Program& program, const Running& running,
               const std::string& language, Samples& samples) {
    if (!usable(state, program, running, language))
        return;
    GeckoMenuFiles files;
    if (timedRead(files, running.pid(), language).groups == 0) {
        state.SkipWithError("the menu bar could not be read");
        return;
    }
    const std::string key = std::string(program.name) + " " + language;
    std::size_t shortcuts = 0;
    for (auto _ : state) {
        const auto read = timedRead(files, running.pid(), language);
        if (!translatedAsAsked(read, program, language)) {
            state.SkipWithError("a repeated read came back empty or untranslated");
            return;
        }
        shortcuts = read.shortcuts;
        samples["repeat " + key].push_back(read.seconds);
        samples["repeat cpu " + key].push_back(read.cpuSeconds);
        state.SetIterationTime(read.seconds);
    }
    state.counters["shortcuts"] = static_cast<double>(shortcuts);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--read-once")
        return pellam::bench::readOnce<GeckoMenuFiles>(static_cast<pid_t>(std::atoi(argv[2])), argv[3]);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Samples samples;
    Programs programs;
    const std::vector<std::string> languages{"en", "de"};
    for (const Program* program : {&firefox, &thunderbird}) {
        for (const auto& language : languages) {
            const std::string name = std::string(program->name) + "/" + language;
            benchmark::RegisterBenchmark(("GeckoMenuFirst/" + name).c_str(),
                                         [&, program, language](benchmark::State& state) {
                                             readFirst(state, *program, programs.running(*program), language,
                                                       samples);
                                         })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(15);
            benchmark::RegisterBenchmark(("GeckoMenuRepeat/" + name).c_str(),
                                         [&, program, language](benchmark::State& state) {
                                             readAgain(state, *program, programs.running(*program), language,
                                                       samples);
                                         })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(30);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    for (const Program* program : {&firefox, &thunderbird}) {
        for (const auto& language : languages) {
            const std::string key = std::string(program->name) + " " + language;
            const std::string name = std::string(program->name) + "'s menu bar (" + language + ")";
            report(name + ", first read, fresh process", samples["first " + key],
                   samples["first cpu " + key]);
            report(name + ", repeated read", samples["repeat " + key], samples["repeat cpu " + key]);
        }
    }
    return 0;
}
