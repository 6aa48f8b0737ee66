// The usage store with a heavy user's log: 10,000 picks over 90 days across 40 applications and 400
// commands, a few hundred learned. Load runs once at start, save every minute on the main thread, and
// count, timeSaved and topMisses each time the coach, the status menu or the sheet asks.
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include <benchmark/benchmark.h>

#include "AtomicFile.h"
#include "UsageStore.h"

namespace {

using pellam::Clock;
using pellam::Date;
using pellam::UsageEvent;
using pellam::UsageStore;

constexpr int eventCount = 10'000;
constexpr int appCount = 40;
constexpr int commandsPerApp = 10;
constexpr int learnedCount = 300;
constexpr double week = 604'800;
const Date now = Date(800'000'000);
// Events evenly spread over the retention period, newest at now.
constexpr double spacing = UsageStore::retention / eventCount;

// A folder of its own under the given parent, removed with its content at the end.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::filesystem::path& parent) {
        std::string pattern = (parent / "pellam-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    bool valid() const { return !path_.empty(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

std::string bundleID(int app) {
    static const char* const vendors[] = {"org.gnome.", "org.kde.", "com.example.", "net.sourceforge."};
    return vendors[app % 4] + std::string("app") + std::to_string(app);
}

std::string title(int command) {
    static const char* const titles[] = {
        "Save As…",           "Größe ändern",   "Enregistrer sous…",
        "ファイルを開く…",    "Сохранить как…", "Paste and Match Style",
        "Édition du texte",   "Zoom In",        "Προβολή σελίδας",
        "Rückgängig: Tippen", "Find Next",      "Exporter en PDF…",
        "한글 보기",          "Select All",     "Nächster Tab",
    };
    return titles[command % 15] + std::string(" ") + std::to_string(command);
}

UsageEvent event(int app, int command, Date at, double elapsed) {
    static const char* const shortcuts[] = {"⌘S", "⇧⌘S", "⌥⌘Z", "⌃⇥", "⌘F5", "⇧⌥⌘P"};
    const int global = app * commandsPerApp + command;
    return {bundleID(app), "command " + std::to_string(global),
            title(global), shortcuts[global % 6],
            elapsed,       at};
}

// Favourite applications and commands get most picks, as in real use.
UsageStore::Payload heavyLog() {
    std::mt19937 random(2001);
    std::geometric_distribution<int> app(0.12);
    std::geometric_distribution<int> command(0.3);
    std::lognormal_distribution<double> elapsed(0.0, 0.6);
    UsageStore::Payload payload;
    payload.events.reserve(eventCount);
    for (int i = 0; i < eventCount; ++i) {
        const Date at = now - (eventCount - 1 - i) * spacing;
        payload.events.push_back(
            event(app(random) % appCount, command(random) % commandsPerApp, at, elapsed(random)));
    }
    for (int i = 0; i < learnedCount; ++i) {
        const int global = (i * 7) % (appCount * commandsPerApp);
        payload.learned.push_back(
            UsageStore::identity(bundleID(global / commandsPerApp), "command " + std::to_string(global)));
    }
    return payload;
}

const UsageStore::Payload& sharedLog() {
    static const UsageStore::Payload payload = heavyLog();
    return payload;
}

// A store loaded from the heavy log, for the queries.
UsageStore& loadedStore() {
    static ScratchFolder folder(std::filesystem::temp_directory_path());
    static UsageStore store = [] {
        UsageStore loaded(folder.path() / "usage.json", [] { return now; });
        for (const UsageEvent& e : sharedLog().events)
            loaded.record(e);
        for (const std::string& identity : sharedLog().learned) {
            const auto separator = identity.find('\x01');
            loaded.markLearned(identity.substr(0, separator), identity.substr(separator + 1));
        }
        return loaded;
    }();
    return store;
}

void BM_UsageStoreLoad(benchmark::State& state) {
    ScratchFolder folder(std::filesystem::temp_directory_path());
    const auto file = folder.path() / "usage.json";
    const std::string bytes = sharedLog().encode();
    if (!folder.valid() || pellam::AtomicFile::write(file, bytes)) {
        state.SkipWithError("cannot write the log");
        return;
    }
    std::size_t loaded = 0;
    for (auto _ : state) {
        UsageStore store(file, [] { return now; });
        loaded = store.events().size();
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["events"] = static_cast<double>(loaded);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_UsageStoreLoad)->Unit(benchmark::kMillisecond);

// Each save expires the oldest pick and adds one, so the log keeps its size. Argument 0 saves into the
// temporary folder with its fsyncs; 1 into /dev/shm, where fsync costs nothing.
void BM_UsageStoreSave(benchmark::State& state) {
    const std::filesystem::path parent =
        state.range(0) == 0 ? std::filesystem::temp_directory_path() : std::filesystem::path("/dev/shm");
    ScratchFolder folder(parent);
    if (!folder.valid()) {
        state.SkipWithError("no scratch folder");
        return;
    }
    Date clock = now;
    UsageStore store(folder.path() / "usage.json", [&clock] { return clock; });
    for (const UsageEvent& e : sharedLog().events)
        store.record(e);
    int i = 0;
    for (auto _ : state) {
        clock = clock + spacing;
        store.record(event(i % appCount, i % commandsPerApp, clock, 1.5));
        ++i;
        if (!store.save())
            state.SkipWithError("save failed");
    }
    state.counters["events"] = static_cast<double>(store.events().size());
    state.SetLabel(state.range(0) == 0 ? "temp folder, fsync" : "/dev/shm");
}
BENCHMARK(BM_UsageStoreSave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_UsageLogEncode(benchmark::State& state) {
    const UsageStore::Payload& payload = sharedLog();
    for (auto _ : state)
        benchmark::DoNotOptimize(payload.encode());
}
BENCHMARK(BM_UsageLogEncode)->Unit(benchmark::kMillisecond);

void BM_UsageStoreCount(benchmark::State& state) {
    const UsageStore& store = loadedStore();
    const std::string app = bundleID(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.count(app, "command 1", now - week));
}
BENCHMARK(BM_UsageStoreCount)->Unit(benchmark::kMicrosecond);

void BM_UsageStoreTimeSaved(benchmark::State& state) {
    const UsageStore& store = loadedStore();
    for (auto _ : state)
        benchmark::DoNotOptimize(store.timeSaved(now - week));
}
BENCHMARK(BM_UsageStoreTimeSaved)->Unit(benchmark::kMicrosecond);

// The sheet's question (the last 7 days) and the whole log, for the busiest application.
void BM_UsageStoreTopMisses(benchmark::State& state) {
    const UsageStore& store = loadedStore();
    const std::string app = bundleID(0);
    const Date since = now - static_cast<double>(state.range(0)) * 86'400;
    for (auto _ : state)
        benchmark::DoNotOptimize(store.topMisses(app, since, 4));
}
BENCHMARK(BM_UsageStoreTopMisses)->Arg(7)->Arg(90)->Unit(benchmark::kMicrosecond);

} // namespace
