#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Log.h"
#include "desktop/support/EventLoop.h"
#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeMenuBuilder.h"
#include "support/ForwardingAccessibility.h"
#include "support/ScrapeServiceFixture.h"

namespace pellam {
namespace {

using namespace platform;
using M = FakeMenuBuilder;
using test::ForwardingAccessibility;
using test::waitUntil;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::MatchesRegex;

constexpr auto editorID = "org.example.Editor";
constexpr auto viewerID = "org.example.Viewer";

// Lines may come from any thread.
class CaptureSink : public LogSink {
public:
    struct Lines {
        std::mutex mutex;
        std::vector<std::string> all;
    };
    explicit CaptureSink(std::shared_ptr<Lines> lines) : lines_(std::move(lines)) {}
    bool isEnabled(LogLevel) const override { return true; }
    void write(LogLevel, std::string_view, std::string_view, std::string_view message) override {
        std::lock_guard lock(lines_->mutex);
        lines_->all.emplace_back(message);
    }

private:
    std::shared_ptr<Lines> lines_;
};

// A File menu of `count` items, each with its own shortcut.
FakeNode fileMenu(int count) {
    std::vector<FakeNode> items;
    for (int i = 0; i < count; ++i) {
        items.push_back(M::item("Command " + std::to_string(i + 1),
                                FakeShortcut{std::string(1, static_cast<char>('a' + i)), {}, {}, 0}));
    }
    return M::menuBar({M::topMenu("File", items)});
}

std::vector<MenuCommand> cachedCommands(int count) {
    std::vector<MenuCommand> out;
    for (int i = 0; i < count; ++i) {
        out.emplace_back("File", "Cached " + std::to_string(i + 1),
                         KeyCombo(KeyCombo::Modifiers::command, std::string(1, static_cast<char>('A' + i))));
    }
    return out;
}

// Forwards to another backend, holding the first request of each read of one application (of every
// application when none is named) until opened.
class GatedAccessibility : public ForwardingAccessibility {
public:
    explicit GatedAccessibility(Accessibility& inner, std::int32_t gatedPid = 0)
        : ForwardingAccessibility(inner), gatedPid_(gatedPid) {}
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    bool entered() const { return entered_; }
    // Reads of the gated application begun so far.
    int reads() const { return reads_; }

    AXElementHandle createApplication(std::int32_t pid) override {
        if (gatedPid_ == 0 || pid == gatedPid_) {
            entered_ = true;
            ++reads_;
            std::unique_lock lock(mutex_);
            opened_.wait_for(lock, std::chrono::seconds(10), [this] { return open_; });
        }
        return ForwardingAccessibility::createApplication(pid);
    }

private:
    const std::int32_t gatedPid_;
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
    std::atomic<bool> entered_ = false;
    std::atomic<int> reads_ = 0;
};

class ScrapeServiceTest : public test::ScrapeServiceFixture {
protected:
    ScrapeServiceTest() {
        Log::setSink(std::make_unique<CaptureSink>(logged));
        service->retryDelays = {60, 60, 60, 60};
        QObject::connect(service.get(), &ScrapeService::readFinished, [this] { ++reads; });
    }
    ~ScrapeServiceTest() override {
        service.reset();
        Log::setSink(nullptr);
    }

    void launch(std::int32_t pid, const std::string& bundleID, FakeNode menuBar, std::string version = "1",
                std::string name = "Editor", std::string icon = "") {
        ax.addApplication(pid, std::move(menuBar));
        workspace.launch({pid, bundleID, std::move(name), std::move(icon), std::move(version), true});
    }
    // Brings an application to the front through the workspace's notification, even the one in front.
    void activate(std::int32_t pid) {
        workspace.activate(0);
        workspace.activate(pid);
    }
    std::vector<std::string> logLines() {
        std::lock_guard lock(logged->mutex);
        return logged->all;
    }
    std::size_t linesMatching(const std::string& text) {
        const auto lines = logLines();
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), text));
    }
    std::size_t shownCommands() { return service->index() ? service->index()->commands.size() : 0; }

    std::shared_ptr<CaptureSink::Lines> logged = std::make_shared<CaptureSink::Lines>();
    int reads = 0;
};

struct FreshnessCase {
    const char* name;
    double age;
    std::string version;
    bool truncated;
    bool reads;
};

class CacheFreshness : public ScrapeServiceTest, public testing::WithParamInterface<FreshnessCase> {};

TEST_P(CacheFreshness, ShowsTheCachedIndexAtOnceAndReadsUnlessFresh) {
    const auto& c = GetParam();
    launch(10, editorID, fileMenu(3), "1");
    const AppIndex cached =
        makeIndex(editorID, cachedCommands(2), clock.now() - c.age, c.version, c.truncated);
    cache.store(cached);
    workspace.activate(10);

    service->start();

    EXPECT_EQ(service->index(), cached);
    EXPECT_EQ(service->isScraping(), c.reads);
    if (!c.reads) {
        settle(0.05);
        EXPECT_EQ(reads, 0);
        EXPECT_EQ(ax.requestCount(), 0);
        return;
    }
    ASSERT_TRUE(waitUntil([&] { return reads == 1; }));
    EXPECT_FALSE(service->isScraping());
    ASSERT_TRUE(service->index());
    EXPECT_EQ(service->index()->commands.size(), 3u);
    EXPECT_EQ(service->index()->bundleVersion, "1");
    EXPECT_EQ(cache.anyIndex(editorID), service->index());
    EXPECT_EQ(service->attempts().at(editorID), (ScrapeService::Attempts{10, 0}));
    EXPECT_THAT(logLines(), ElementsAre(MatchesRegex("Editor: 3 shortcuts from 3 items in [0-9]+ms")));
}

INSTANTIATE_TEST_SUITE_P(ScrapeService, CacheFreshness,
                         testing::Values(FreshnessCase{"fresh", 119, "1", false, false},
                                         FreshnessCase{"stale", 121, "1", false, true},
                                         FreshnessCase{"truncated", 119, "1", true, true},
                                         FreshnessCase{"otherVersion", 119, "0", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScrapeServiceTest, AnApplicationWithoutMenuShortcutsIsIndexedFromItsShortcutsWindowOncePerBuild) {
    const ShippedShortcuts::Shortcut newWindow{"New Window", "n", std::nullopt, 0};
    const ShippedShortcuts::Shortcut fullScreen{"Full Screen", std::nullopt, 103, 8}; // F11, no modifier
    const ShippedShortcuts::Shortcut unshown{"Unknown Key", std::nullopt, 0x7fff, 0};
    launch(10, editorID, nullptr);
    shortcutsWindows.set(10, {{"Windows", {newWindow, unshown}}, {"View", {fullScreen}}});
    launch(20, viewerID, fileMenu(1), "1", "Viewer");
    shortcutsWindows.set(20, {{"Windows", {newWindow}}});
    service->shipped.languages = {"de_AT", "de"};
    workspace.activate(10);
    service->start();
    ASSERT_TRUE(waitUntil([&] { return reads == 1; }));

    ASSERT_TRUE(service->index());
    const AppIndex first = *service->index();
    EXPECT_EQ(first.source, IndexSource::shortcutsWindow);
    EXPECT_THAT(first.titleLanguages, ElementsAre("de_AT", "de"));
    EXPECT_THAT(first.commands,
                ElementsAre(MenuCommand("Windows", "New Window", KeyCombo(KeyCombo::Modifiers::command, "N")),
                            MenuCommand("View", "Full Screen", KeyCombo(KeyCombo::Modifiers(), "F11"))));
    EXPECT_EQ(cache.anyIndex(editorID), first);
    EXPECT_FALSE(service->retryPending());
    EXPECT_THAT(shortcutsWindows.lastLanguages(), ElementsAre("de_AT", "de"));
    EXPECT_THAT(logLines(),
                ElementsAre(MatchesRegex("Editor: 2 shortcuts from its shortcuts window in [0-9]+ms")));

    // Stale, the menus are asked again, but the window of the same build is not read twice.
    const std::int64_t requests = ax.requestCount();
    clock.advance(121);
    activate(10);
    ASSERT_TRUE(waitUntil([&] { return reads == 2; }));
    EXPECT_GT(ax.requestCount(), requests);
    EXPECT_EQ(shortcutsWindows.reads(), 1);
    EXPECT_EQ(service->index()->commands, first.commands);

    // Another language, a new build and a refresh by hand each read it again.
    service->shipped.languages = {"fr"};
    clock.advance(121);
    activate(10);
    ASSERT_TRUE(waitUntil([&] { return reads == 3; }));
    EXPECT_EQ(shortcutsWindows.reads(), 2);
    EXPECT_THAT(service->index()->titleLanguages, ElementsAre("fr"));
    workspace.launch({10, editorID, "Editor", "", "2", true});
    clock.advance(121);
    activate(10);
    ASSERT_TRUE(waitUntil([&] { return reads == 4; }));
    EXPECT_EQ(shortcutsWindows.reads(), 3);
    service->refresh();
    ASSERT_TRUE(waitUntil([&] { return reads == 5; }));
    EXPECT_EQ(shortcutsWindows.reads(), 4);

    // Menus with shortcuts win: the window of such an application is never read.
    workspace.activate(20);
    ASSERT_TRUE(waitUntil([&] { return reads == 6; }));
    EXPECT_EQ(service->index()->source, IndexSource::menuBar);
    EXPECT_EQ(service->index()->commands.size(), 1u);
    EXPECT_EQ(shortcutsWindows.reads(), 4);
}

TEST_F(ScrapeServiceTest, PublishesOtherApplicationsAsTheyComeToTheFront) {
    launch(10, editorID, fileMenu(1), "1", "Editor", "accessories-text-editor");
    launch(20, viewerID, fileMenu(1), "", "", "");
    launch(30, selfID, fileMenu(1));
    launch(40, "", fileMenu(1));
    int changes = 0;
    QObject::connect(service.get(), &ScrapeService::frontmostChanged, [&] { ++changes; });
    service->start();

    workspace.activate(10);
    EXPECT_FALSE(service->frontmost()) << "handled on a later turn, not inside the notification";
    ASSERT_TRUE(waitUntil([&] { return reads == 1; }));
    EXPECT_EQ(service->frontmost(),
              (ScrapeService::Frontmost{10, editorID, "Editor", "accessories-text-editor"}));

    workspace.activate(20);
    ASSERT_TRUE(waitUntil([&] { return reads == 2; }));
    EXPECT_EQ(service->frontmost(), (ScrapeService::Frontmost{20, viewerID, viewerID, std::nullopt}));
    EXPECT_EQ(service->index()->bundleVersion, "unknown");

    // The program itself, an application without an identifier and a process that has gone change nothing.
    const std::int64_t requests = ax.requestCount();
    for (const std::int32_t pid : {30, 40, 50}) {
        workspace.activate(pid);
    }
    settle(0.05);
    EXPECT_EQ(service->frontmost()->pid, 20);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(ax.requestCount(), requests);

    service->stop();
    EXPECT_EQ(workspace.observerCount(), 0u);
    workspace.activate(10);
    settle(0.05);
    EXPECT_EQ(service->frontmost()->pid, 20);
}

TEST_F(ScrapeServiceTest, SwitchingAppsHidesTheIndexAndCancelsTheRetry) {
    launch(10, editorID, fileMenu(5));
    launch(20, viewerID, fileMenu(1));
    const AppIndex viewerCached = makeIndex(viewerID, cachedCommands(1), clock.now());
    cache.store(viewerCached);
    service->scraper.maxItems = 3; // cut short: two commands, retried later
    workspace.activate(10);
    service->start();
    ASSERT_TRUE(waitUntil([&] { return reads == 1; }));
    ASSERT_EQ(shownCommands(), 2u);
    ASSERT_TRUE(service->retryPending());

    workspace.activate(20);
    ASSERT_TRUE(waitUntil([&] { return service->frontmost()->pid == 20; }));
    EXPECT_EQ(service->index(), viewerCached);
    EXPECT_FALSE(service->retryPending());

    launch(30, "org.example.Empty", nullptr);
    workspace.activate(30);
    ASSERT_TRUE(waitUntil([&] { return service->frontmost()->pid == 30; }));
    EXPECT_FALSE(service->index()) << "nothing cached for it, and the viewer's index is not its own";
}

TEST_F(ScrapeServiceTest, AReadOfAnApplicationLeftBehindNeitherDelaysNorReachesTheOneInFront) {
    GatedAccessibility gated(ax, 10); // the editor's read hangs until opened
    launch(10, editorID, fileMenu(3));
    launch(20, viewerID, fileMenu(2), "1", "Viewer");
    workspace.activate(10);
    ScrapeService own(cache, workspace, gated, {{IndexSource::shortcutsWindow, &shortcutsWindows}}, selfID,
                      clock.clock());
    int ownReads = 0;
    QObject::connect(&own, &ScrapeService::readFinished, [&] { ++ownReads; });
    own.start();
    ASSERT_TRUE(waitUntil([&] { return gated.reads() == 1; }));

    workspace.activate(20);
    ASSERT_TRUE(waitUntil([&] { return ownReads == 1; })) << "the viewer's read does not wait";
    ASSERT_TRUE(own.index());
    EXPECT_EQ(own.index()->bundleID, viewerID);
    EXPECT_FALSE(own.isScraping()) << "the read still under way is not the viewer's";

    gated.open();
    ASSERT_TRUE(waitUntil([&] { return ownReads == 2; }));
    EXPECT_EQ(own.index()->bundleID, viewerID);
    EXPECT_FALSE(cache.anyIndex(editorID));
    EXPECT_FALSE(own.attempts().contains(editorID));
    EXPECT_FALSE(own.retryPending());
    EXPECT_THAT(logLines(), ElementsAre(MatchesRegex("Viewer: 2 shortcuts from 2 items in [0-9]+ms"),
                                        MatchesRegex("Editor: 3 shortcuts from 3 items in [0-9]+ms")))
        << "the dropped read is still logged";
}

// A Wayland session that cannot tell the application in front (it is off the accessibility bus) shows
// nobody's index, and drops what was under way for the one before, until an application is in front again.
TEST_F(ScrapeServiceTest, AFrontNobodyCanTellShowsNoIndexUntilTheNextActivation) {
    GatedAccessibility gated(ax, 20); // the viewer's read hangs until opened
    launch(10, editorID, fileMenu(3));
    launch(20, viewerID, fileMenu(2), "1", "Viewer");
    const AppIndex editorCached = makeIndex(editorID, cachedCommands(2), clock.now());
    cache.store(editorCached);
    workspace.activate(20);
    ScrapeService own(cache, workspace, gated, {{IndexSource::shortcutsWindow, &shortcutsWindows}}, selfID,
                      clock.clock());
    int ownReads = 0;
    int changes = 0;
    QObject::connect(&own, &ScrapeService::readFinished, [&] { ++ownReads; });
    QObject::connect(&own, &ScrapeService::frontmostChanged, [&] { ++changes; });
    own.start();
    ASSERT_TRUE(waitUntil([&] { return gated.reads() == 1; }));
    ASSERT_TRUE(own.isScraping());

    workspace.loseFront();
    ASSERT_TRUE(waitUntil([&] { return own.frontUnknown(); }));
    EXPECT_FALSE(own.frontmost());
    EXPECT_FALSE(own.index());
    EXPECT_FALSE(own.isScraping());
    EXPECT_EQ(changes, 2);
    gated.open();
    ASSERT_TRUE(waitUntil([&] { return ownReads == 1; }));
    EXPECT_FALSE(own.index()) << "the viewer's late read is not shown for a window nobody can tell";
    EXPECT_FALSE(cache.anyIndex(viewerID));
    EXPECT_FALSE(own.retryPending());

    // Told again: the program itself changes nothing, another application is shown as usual.
    workspace.loseFront();
    launch(30, selfID, fileMenu(1));
    workspace.activate(30);
    settle(0.05);
    EXPECT_TRUE(own.frontUnknown());
    EXPECT_EQ(changes, 2);
    workspace.activate(10);
    ASSERT_TRUE(waitUntil([&] { return own.frontmost().has_value(); }));
    EXPECT_FALSE(own.frontUnknown());
    EXPECT_EQ(own.frontmost()->pid, 10);
    EXPECT_EQ(own.index(), editorCached);
    EXPECT_EQ(changes, 3);
}

TEST_F(ScrapeServiceTest, AnApplicationIsNeverReadTwiceAtOnce) {
    GatedAccessibility gated(ax, 10);
    launch(10, editorID, fileMenu(3));
    launch(20, viewerID, fileMenu(2), "1", "Viewer");
    workspace.activate(10);
    ScrapeService own(cache, workspace, gated, {{IndexSource::shortcutsWindow, &shortcutsWindows}}, selfID,
                      clock.clock());
    int ownReads = 0;
    QObject::connect(&own, &ScrapeService::readFinished, [&] { ++ownReads; });
    own.start();
    ASSERT_TRUE(waitUntil([&] { return gated.reads() == 1; }));

    // Asked again while its read is under way: by a refresh, and by leaving and coming back.
    own.refresh();
    workspace.activate(20);
    ASSERT_TRUE(waitUntil([&] { return ownReads == 1; }));
    workspace.activate(10);
    ASSERT_TRUE(waitUntil([&] { return own.frontmost()->pid == 10; }));
    own.refresh();
    EXPECT_TRUE(own.isScraping()) << "the read under way is the editor's";

    gated.open();
    ASSERT_TRUE(waitUntil([&] { return ownReads == 2; }));
    settle(0.1);
    EXPECT_EQ(ownReads, 2);
    EXPECT_EQ(gated.reads(), 1);
    EXPECT_FALSE(own.isScraping());
    ASSERT_TRUE(own.index());
    EXPECT_EQ(own.index()->commands.size(), 3u) << "its one read serves the editor, in front again";
    EXPECT_EQ(cache.anyIndex(editorID), own.index());
}

TEST_F(ScrapeServiceTest, AReadWaitingForAThreadIsSkippedOnceItsApplicationHasLeftTheFront) {
    GatedAccessibility gated(ax); // every read hangs until opened
    const int busy = ScrapeService::readThreads;
    for (int i = 0; i < busy + 2; ++i) {
        launch(10 + i, "org.example.App" + std::to_string(i), fileMenu(1), "1", "App " + std::to_string(i));
    }
    ScrapeService own(cache, workspace, gated, {{IndexSource::shortcutsWindow, &shortcutsWindows}}, selfID,
                      clock.clock());
    int ownReads = 0;
    QObject::connect(&own, &ScrapeService::readFinished, [&] { ++ownReads; });
    own.start();
    for (int i = 0; i < busy; ++i) {
        workspace.activate(10 + i);
        ASSERT_TRUE(waitUntil([&] { return gated.reads() == i + 1; }));
    }
    // Every thread is taken: these two wait, and only the second is still in front when one is free.
    workspace.activate(10 + busy);
    workspace.activate(10 + busy + 1);
    ASSERT_TRUE(waitUntil([&] { return own.frontmost()->pid == 10 + busy + 1; }));
    EXPECT_TRUE(own.isScraping());

    gated.open();
    ASSERT_TRUE(waitUntil([&] { return ownReads == busy + 2; }));
    settle(0.1);
    EXPECT_EQ(gated.reads(), busy + 1);
    ASSERT_TRUE(own.index());
    EXPECT_EQ(own.index()->bundleID, "org.example.App" + std::to_string(busy + 1));
    EXPECT_FALSE(own.isScraping());
    EXPECT_FALSE(own.attempts().contains("org.example.App" + std::to_string(busy)));
}

TEST_F(ScrapeServiceTest, ReactivatingKeepsTheShownIndexWhileReadingAgain) {
    launch(10, editorID, fileMenu(5));
    service->scraper.maxItems = 3; // cut short, so nothing is cached to fall back on
    workspace.activate(10);
    service->start();
    ASSERT_TRUE(waitUntil([&] { return reads == 1; }));
    const auto shown = service->index();
    ASSERT_TRUE(shown);
    ASSERT_FALSE(cache.anyIndex(editorID));

    std::vector<bool> published;
    QObject::connect(service.get(), &ScrapeService::indexChanged,
                     [&] { published.push_back(service->index().has_value()); });
    std::optional<AppIndex> shownWhileReading;
    QObject::connect(service.get(), &ScrapeService::isScrapingChanged, [&] {
        if (service->isScraping()) {
            shownWhileReading = service->index();
        }
    });
    activate(10);
    ASSERT_TRUE(waitUntil([&] { return reads == 2; }));
    EXPECT_EQ(shownWhileReading, shown);
    EXPECT_THAT(published, testing::Each(true));
}

TEST_F(ScrapeServiceTest, RetriesOnScheduleThenGivesUpUntilTheProcessChanges) {
    launch(10, editorID, nullptr); // no menu bar: every read comes back empty and cut short
    service->retryDelays = {0.01, 0.01, 0.01, 0.01};
    workspace.activate(10);
    service->start();

    ASSERT_TRUE(waitUntil([&] { return linesMatching("Editor: giving up after 4 attempts") == 1; }));
    settle(0.05);
    EXPECT_EQ(reads, 5);
    EXPECT_FALSE(service->retryPending());
    EXPECT_FALSE(service->isScraping());
    EXPECT_FALSE(service->index());
    EXPECT_EQ(service->attempts().at(editorID), (ScrapeService::Attempts{10, 4}));
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 6u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_THAT(lines[i], MatchesRegex("Editor: 0 shortcuts from 0 items in [0-9]+ms \\(truncated\\)"));
    }

    // Each activation still reads once, without retries.
    activate(10);
    ASSERT_TRUE(waitUntil([&] { return linesMatching("Editor: giving up after 4 attempts") == 2; }));
    settle(0.05);
    EXPECT_EQ(reads, 6);

    // A new process of the application starts a new schedule.
    service->retryDelays = {60, 60, 60, 60};
    workspace.terminate(10);
    launch(11, editorID, nullptr);
    workspace.activate(11);
    ASSERT_TRUE(waitUntil([&] { return reads == 7; }));
    EXPECT_EQ(service->attempts().at(editorID), (ScrapeService::Attempts{11, 1}));
    EXPECT_TRUE(service->retryPending());
}

TEST_F(ScrapeServiceTest, ACutShortReadIsShownOnlyWhenItHasMoreCommandsAndNeverCached) {
    launch(10, editorID, fileMenu(5), "2");
    const AppIndex cached = makeIndex(editorID, cachedCommands(1), clock.now(), "1");
    cache.store(cached);
    service->scraper.maxItems = 3; // two commands, cut short
    workspace.activate(10);
    service->start();
    ASSERT_TRUE(waitUntil([&] { return reads == 1; }));
    ASSERT_TRUE(service->index());
    EXPECT_EQ(service->index()->commands.size(), 2u);
    EXPECT_TRUE(service->index()->truncated);
    EXPECT_EQ(cache.anyIndex(editorID), cached);
    EXPECT_TRUE(service->command("Command 2"));
    EXPECT_EQ(service->attempts().at(editorID), (ScrapeService::Attempts{10, 1}));

    const auto shown = service->index();
    service->scraper.maxItems = 2; // one command, cut short
    service->refresh();
    ASSERT_TRUE(waitUntil([&] { return reads == 2; }));
    EXPECT_EQ(service->index(), shown);
    EXPECT_EQ(cache.anyIndex(editorID), cached);
}

TEST_F(ScrapeServiceTest, RefreshReadsTheFrontmostAgainRegardlessOfTheCache) {
    launch(10, editorID, fileMenu(3));
    cache.store(makeIndex(editorID, cachedCommands(1), clock.now()));
    service->refresh();
    EXPECT_FALSE(service->isScraping()) << "nothing in front yet";

    workspace.activate(10);
    service->start();
    ASSERT_FALSE(service->isScraping()) << "the cache is fresh";
    service->refresh();
    EXPECT_TRUE(service->isScraping());
    ASSERT_TRUE(waitUntil([&] { return reads == 1; }));
    EXPECT_EQ(service->index()->commands.size(), 3u);
    EXPECT_EQ(service->attempts().at(editorID), (ScrapeService::Attempts{10, 0}));

    workspace.terminate(10);
    service->refresh();
    EXPECT_FALSE(service->isScraping()) << "its process has gone";
}

TEST_F(ScrapeServiceTest, RefreshDuringARetryWaitLeavesOneScheduleRunning) {
    launch(10, editorID, nullptr);
    service->retryDelays = {0.2, 60, 60, 60};
    workspace.activate(10);
    service->start();
    ASSERT_TRUE(waitUntil([&] { return reads == 1; }));
    ASSERT_TRUE(service->retryPending());

    // The refresh's own empty result schedules a retry; the one already waiting must not run as well.
    service->refresh();
    ASSERT_TRUE(waitUntil([&] { return reads >= 3; }));
    settle(0.5);
    EXPECT_EQ(reads, 3);
    EXPECT_EQ(service->attempts().at(editorID), (ScrapeService::Attempts{10, 2}));
    EXPECT_TRUE(service->retryPending());
}

struct LabelCase {
    std::string label;
    std::optional<std::string> title; // of the command found
};

TEST_F(ScrapeServiceTest, CommandFindsTheCommandOfANormalisedLabel) {
    const std::string sixty(60, 'a');
    const std::string sixtyOne(61, 'b');
    std::vector<MenuCommand> commands;
    for (const std::string title : {"X", "Go", "Save As…", "Öffnen", "🇩🇪", sixty.c_str(), sixtyOne.c_str()}) {
        commands.emplace_back("File", title, KeyCombo(KeyCombo::Modifiers::command, "S"));
    }
    launch(10, editorID, fileMenu(1));
    cache.store(makeIndex(editorID, commands, clock.now()));
    workspace.activate(10);
    EXPECT_FALSE(service->command("Go")) << "no index shown";
    service->start();

    const std::vector<LabelCase> cases{
        {"Go", "Go"},
        {"  go ", "Go"},
        {"Save As...", "Save As…"},
        {"Save As… ⇧⌘S", "Save As…"},
        {"OFFNEN", "Öffnen"},
        {sixty, sixty},
        {"X", std::nullopt},  // one character, though the index has it
        {"🇩🇪", std::nullopt}, // one user-perceived character of two scalars
        {sixtyOne, std::nullopt},
        {"", std::nullopt},
        {"Close", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto found = service->command(c.label);
        EXPECT_EQ(found ? std::optional<std::string>(found->title) : std::nullopt, c.title) << c.label;
    }
}

TEST_F(ScrapeServiceTest, CombosMapEachComboToItsFirstCommand) {
    const KeyCombo copy(KeyCombo::Modifiers::command, "C");
    const KeyCombo paste(KeyCombo::Modifiers::command, "V");
    launch(10, editorID, fileMenu(1));
    cache.store(makeIndex(editorID,
                          {MenuCommand("Edit", "Copy", copy), MenuCommand("Edit", "Paste", paste),
                           MenuCommand("Format", "Copy Style", copy)},
                          clock.now()));
    workspace.activate(10);
    EXPECT_THAT(service->combos(), IsEmpty());
    service->start();

    const auto combos = service->combos();
    ASSERT_EQ(combos.size(), 2u);
    EXPECT_EQ(combos.at(copy).title, "Copy");
    EXPECT_EQ(combos.at(paste).title, "Paste");
}

TEST_F(ScrapeServiceTest, DestroyingTheServiceWaitsForTheReadAndDropsItsResult) {
    GatedAccessibility gated(ax);
    launch(10, editorID, fileMenu(3));
    workspace.activate(10);
    auto own = std::make_unique<ScrapeService>(
        cache, workspace, gated,
        std::vector<ShippedShortcutsReader::Source>{{IndexSource::shortcutsWindow, &shortcutsWindows}},
        selfID, clock.clock());
    own->start();
    own->refresh(); // served by the read under way, not queued again
    ASSERT_TRUE(waitUntil([&] { return gated.entered(); }));

    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gated.open();
    });
    own.reset();
    opener.join();
    settle(0.1);

    EXPECT_THAT(logLines(), IsEmpty());
    EXPECT_FALSE(cache.anyIndex(editorID));
}

} // namespace
} // namespace pellam
