// A GTK 4 program's shortcuts window read through ProgramShortcutsWindows, in a desktop (run through
// scripts/bench-desktop): the GNOME text editor, started once, its window read in German (through the
// editor's own catalog) and in English (no catalog: the titles as the program has them).
// - cold: each read is the first of a fresh process (this program run again with --read-once), timed
//   inside it from the reader's construction to its answer: the process's first ELF, resource and catalog
//   reads with GLib's first calls, its code's first page faults and lazy symbol binding included; the
//   executable's start-up not. The page cache stays warm: an untimed first run reads every file once.
// - warm: one reader reading again and again in this process. The reader keeps nothing between reads, so
//   a fresh reader in a process that has read before is as fast as this.
#include <benchmark/benchmark.h>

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
#include "ShippedRead.h"
#include "platform/linux/ProgramShortcutsWindows.h"

namespace {

using pellam::bench::Child;
using pellam::bench::readInFreshProcess;
using pellam::bench::timedRead;
using pellam::platform::ProgramShortcutsWindows;
using Clock = std::chrono::steady_clock;

constexpr const char* editorProgram = "/usr/bin/gnome-text-editor";

// The editor, with a home of its own and settings in memory only, until its window is on the screen.
class Editor {
public:
    Editor() : home_("/tmp/pellam-bench-text-editor-" + std::to_string(getpid())) {
        if (!std::filesystem::exists(editorProgram))
            return;
        std::filesystem::create_directories(home_);
        const std::string home = home_.string();
        child_ = std::make_unique<Child>(
            std::vector<std::string>{editorProgram, "--standalone"}, false,
            std::vector<std::string>{"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config",
                                     "XDG_DATA_HOME=" + home + "/data", "XDG_STATE_HOME=" + home + "/state",
                                     "XDG_CACHE_HOME=" + home + "/cache", "GSETTINGS_BACKEND=memory"});
        for (int tries = 0; tries < 150 && !shown(); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;
    ~Editor() {
        child_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }

    // The editor's process, once its window is shown; 0 otherwise.
    pid_t pid() const { return ready_ ? child_->pid() : 0; }

private:
    bool shown() {
        const std::string pid = std::to_string(child_->pid());
        ready_ = !Child({"/usr/bin/xdotool", "search", "--onlyvisible", "--pid", pid}, true).ask("").empty();
        return ready_;
    }

    std::filesystem::path home_;
    std::unique_ptr<Child> child_;
    bool ready_ = false;
};

using Samples = std::map<std::string, std::vector<double>>; // seconds, by case

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Wall-clock figures with the reading thread's processor time beside them: where the two part, the read
// waited for the machine, not for its own work.
void report(const std::string& name, const std::vector<double>& wall, const std::vector<double>& cpu) {
    if (wall.empty())
        return;
    const auto [least, most] = std::minmax_element(wall.begin(), wall.end());
    std::printf("%s: median %.2f ms (%.2f to %.2f over %zu), processor time median %.2f ms\n", name.c_str(),
                median(wall) * 1e3, *least * 1e3, *most * 1e3, wall.size(), median(cpu) * 1e3);
}

// German titles come from the editor's catalog: a read that gave the English ones did not use it.
bool translatedAsAsked(const pellam::bench::ShippedRead& read, const std::string& language) {
    return language != "de" || (!read.firstTitle.empty() && read.firstTitle != "Windows");
}

void readCold(benchmark::State& state, const Editor& editor, const std::string& language, Samples& samples) {
    if (editor.pid() == 0) {
        state.SkipWithError("the GNOME text editor did not start (is gnome-text-editor installed?)");
        return;
    }
    if (!readInFreshProcess(editor.pid(), language)) { // untimed: the files into the page cache
        state.SkipWithError("the editor's shortcuts window could not be read");
        return;
    }
    std::size_t shortcuts = 0;
    for (auto _ : state) {
        const auto read = readInFreshProcess(editor.pid(), language);
        if (!read || !translatedAsAsked(*read, language)) {
            state.SkipWithError("a cold read came back empty or untranslated");
            return;
        }
        shortcuts = read->shortcuts;
        samples["cold " + language].push_back(read->seconds);
        samples["cold cpu " + language].push_back(read->cpuSeconds);
        state.SetIterationTime(read->seconds);
    }
    state.counters["shortcuts"] = static_cast<double>(shortcuts);
}

void readWarm(benchmark::State& state, const Editor& editor, const std::string& language, Samples& samples) {
    if (editor.pid() == 0) {
        state.SkipWithError("the GNOME text editor did not start (is gnome-text-editor installed?)");
        return;
    }
    ProgramShortcutsWindows windows;
    if (timedRead(windows, editor.pid(), language).groups == 0) {
        state.SkipWithError("the editor's shortcuts window could not be read");
        return;
    }
    std::size_t shortcuts = 0;
    for (auto _ : state) {
        const auto read = timedRead(windows, editor.pid(), language);
        if (!translatedAsAsked(read, language)) {
            state.SkipWithError("a warm read came back untranslated");
            return;
        }
        shortcuts = read.shortcuts;
        samples["warm " + language].push_back(read.seconds);
        samples["warm cpu " + language].push_back(read.cpuSeconds);
        state.SetIterationTime(read.seconds);
    }
    state.counters["shortcuts"] = static_cast<double>(shortcuts);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--read-once")
        return pellam::bench::readOnce<ProgramShortcutsWindows>(static_cast<pid_t>(std::atoi(argv[2])),
                                                                argv[3]);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const Editor editor;
    Samples samples;
    for (const std::string language : {"de", "en"}) {
        benchmark::RegisterBenchmark(("ShortcutsWindowCold/GnomeTextEditor/" + language).c_str(),
                                     [&editor, &samples, language](benchmark::State& state) {
                                         readCold(state, editor, language, samples);
                                     })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(15);
        benchmark::RegisterBenchmark(("ShortcutsWindowWarm/GnomeTextEditor/" + language).c_str(),
                                     [&editor, &samples, language](benchmark::State& state) {
                                         readWarm(state, editor, language, samples);
                                     })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(50);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    for (const std::string language : {"de", "en"}) {
        const std::string name = "GNOME text editor shortcuts window (" + language + ")";
        report(name + ", cold read, fresh process", samples["cold " + language],
               samples["cold cpu " + language]);
        report(name + ", warm read", samples["warm " + language], samples["warm cpu " + language]);
    }
    return 0;
}
