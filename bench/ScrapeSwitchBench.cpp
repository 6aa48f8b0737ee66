#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <QCoreApplication>

#include "IndexCache.h"
#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeMenuBuilder.h"
#include "platform/fake/FakeShortcutsWindows.h"
#include "platform/fake/FakeWorkspace.h"
#include "scrape/ScrapeService.h"

// How long the application in front waits for its index after the user switches to it from another
// application whose read is under way: a normal one, one that answers every request 0.25 s late, and one
// with a huge menu (200,000 items).

namespace {

using namespace pellam;
using namespace pellam::platform;
using M = FakeMenuBuilder;
using SteadyClock = std::chrono::steady_clock;

constexpr std::int32_t leftPid = 10;
constexpr std::int32_t frontPid = 20;

// A menu bar of `menus` menus of `items` items, each with a shortcut.
FakeNode menuBar(int menus, int items) {
    std::vector<FakeNode> tops;
    for (int m = 0; m < menus; ++m) {
        std::vector<FakeNode> list;
        for (int i = 0; i < items; ++i) {
            list.push_back(M::item("Command " + std::to_string(m) + "." + std::to_string(i),
                                   FakeShortcut{std::string(1, static_cast<char>('a' + i % 26)), {}, {}, 0}));
        }
        tops.push_back(M::topMenu("Menu " + std::to_string(m), std::move(list)));
    }
    return M::menuBar(std::move(tops));
}

// The fake backend in real time, one fake per application as each application has a connection of its
// own on the desktop: every request to the paced application takes `lateness` of the wall clock, and none
// outlasts the deadline its read was given.
class PacedAccessibility final : public Accessibility {
public:
    PacedAccessibility(FakeAccessibility& paced, std::int32_t pacedPid, FakeAccessibility& others,
                       std::chrono::microseconds lateness)
        : paced_(paced), others_(others), pacedPid_(pacedPid), lateness_(lateness) {}

    // Requests to the paced application begun so far.
    int pacedRequests() const { return requests_; }

    bool isProcessTrusted() override { return true; }
    void requestTrust() override {}
    AXElementHandle createApplication(std::int32_t pid) override {
        return (pid == pacedPid_ ? paced_ : others_).createApplication(pid);
    }
    AXElementHandle createSystemWide() override { return others_.createSystemWide(); }
    AXError setMessagingTimeout(const AXElementHandle& element, float seconds) override {
        return backend(element).setMessagingTimeout(element, seconds);
    }
    AXError setDeadline(const AXElementHandle& element, double seconds) override {
        if (paced(element)) {
            std::lock_guard lock(mutex_);
            deadline_ = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                                 std::chrono::duration<double>(seconds));
        }
        return backend(element).setDeadline(element, seconds);
    }
    AXResult<AXValue> copyAttributeValue(const AXElementHandle& element, std::string_view name) override {
        if (!wait(element)) {
            return {AXError::cannotComplete, {}};
        }
        return backend(element).copyAttributeValue(element, name);
    }
    AXResult<std::int64_t> attributeValueCount(const AXElementHandle& element,
                                               std::string_view name) override {
        if (!wait(element)) {
            return {AXError::cannotComplete, 0};
        }
        return backend(element).attributeValueCount(element, name);
    }
    AXResult<AXElementHandle> copyElementAtPosition(const AXElementHandle& systemWide, float x, float y,
                                                    std::optional<Date> releasedAt) override {
        return others_.copyElementAtPosition(systemWide, x, y, releasedAt);
    }
    AXResult<std::int32_t> pid(const AXElementHandle& element) override { return others_.pid(element); }

private:
    // Any fake tells whose a handle is.
    bool paced(const AXElementHandle& element) {
        const auto owner = others_.pid(element);
        return owner.ok() && owner.value == pacedPid_;
    }
    FakeAccessibility& backend(const AXElementHandle& element) { return paced(element) ? paced_ : others_; }
    // False when the read's deadline came first.
    bool wait(const AXElementHandle& element) {
        if (!paced(element)) {
            return true;
        }
        ++requests_;
        SteadyClock::time_point deadline;
        {
            std::lock_guard lock(mutex_);
            deadline = deadline_;
        }
        const auto answer = SteadyClock::now() + lateness_;
        if (lateness_.count() > 0) {
            std::this_thread::sleep_until(std::min(answer, deadline));
        }
        return answer <= deadline;
    }

    FakeAccessibility& paced_;
    FakeAccessibility& others_;
    const std::int32_t pacedPid_;
    const std::chrono::microseconds lateness_;
    std::mutex mutex_;
    SteadyClock::time_point deadline_ = SteadyClock::time_point::max();
    std::atomic<int> requests_ = 0;
};

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "pellam_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

template <class Condition> bool runUntil(Condition condition, double seconds = 30) {
    const auto end = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                              std::chrono::duration<double>(seconds));
    while (!condition()) {
        if (SteadyClock::now() > end) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

enum class Left { normal, late, huge };

// Activates the application left behind, waits until its read is under way, then activates the one in
// front and times how long until its index is shown.
void BM_FrontIndexAfterSwitchingAway(benchmark::State& state) {
    const auto left = static_cast<Left>(state.range(0));
    application();
    FakeClock leftClock;
    FakeAccessibility leftApp(leftClock);
    leftApp.addApplication(leftPid, left == Left::huge ? menuBar(1, 200'000) : menuBar(10, 30));
    FakeClock frontClock;
    FakeAccessibility frontApp(frontClock);
    frontApp.addApplication(frontPid, menuBar(10, 30));
    PacedAccessibility ax(leftApp, leftPid, frontApp,
                          left == Left::late ? std::chrono::microseconds(250'000)
                                             : std::chrono::microseconds(0));
    FakeWorkspace workspace;
    workspace.launch({leftPid, "org.example.Left", "Left", "", "1", true});
    workspace.launch({frontPid, "org.example.Front", "Front", "", "1", true});
    FakeShortcutsWindows shortcutsWindows;
    const auto folder =
        std::filesystem::temp_directory_path() / ("pellam-bench-switch-" + std::to_string(getpid()));

    for (auto _ : state) {
        std::filesystem::remove_all(folder);
        IndexCache cache(folder); // empty: both applications are read
        workspace.activate(0);
        ScrapeService service(cache, workspace, ax, {{IndexSource::shortcutsWindow, &shortcutsWindows}},
                              "org.pellam.Pellam");
        service.start();
        const int before = ax.pacedRequests();
        workspace.activate(leftPid);
        // Under way: its first request asked, or (not paced) the read already over.
        if (!runUntil([&] { return ax.pacedRequests() > before || service.index(); })) {
            state.SkipWithError("the first read did not start");
            break;
        }
        const auto switched = SteadyClock::now();
        workspace.activate(frontPid);
        if (!runUntil([&] { return service.index() && service.index()->bundleID == "org.example.Front"; })) {
            state.SkipWithError("no index for the application in front");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(SteadyClock::now() - switched).count());
        // The read left behind ends by its deadline; the service waits for it as it goes.
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_FrontIndexAfterSwitchingAway)
    ->ArgName("left")
    ->Arg(static_cast<int>(Left::normal))
    ->Arg(static_cast<int>(Left::late))
    ->Arg(static_cast<int>(Left::huge))
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

} // namespace
