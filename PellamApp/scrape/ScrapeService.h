#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QObject>

#include "AppIndex.h"
#include "Date.h"
#include "IndexCache.h"
#include "KeyCombo.h"
#include "MenuCommand.h"
#include "MenuScraper.h"
#include "ShippedShortcutsReader.h"
#include "platform/Accessibility.h"
#include "platform/DesktopShortcuts.h"
#include "platform/Workspace.h"

class QFileSystemWatcher;
class QTimer;

namespace pellam {

// Keeps the index of the application in front current: follows activations, shows the cached index at
// once, reads the menus again on its own worker thread when the cache is stale, retries incomplete reads
// on a fixed schedule, and answers the coach's look-ups. An application that ships its menu bar's files
// (Gecko's) is indexed from them, one whose menus offer no shortcut from the shortcuts window it ships;
// either is read once per build of the program and language. Everything but the read runs on the thread that
// created it (the main thread); the three published values change only there, each change announced by its
// signal. Reads run on a few threads of their own, one read per application process at a time; a read of the
// application in front never waits for another application's, and one whose application has left the front
// before it could start is skipped.
//
// The desktop's own bindings, where a reader of them is given, are an index of their own: read at start and
// again whenever what they come from changes, cached like an application's, and the index in front while no
// application is (the desktop's background, its shell, no window at all).
class ScrapeService : public QObject {
    Q_OBJECT

public:
    struct Frontmost {
        bool operator==(const Frontmost&) const = default;
        std::int32_t pid = 0;
        std::string bundleID;
        std::string name;                // the localised name, else the bundle identifier
        std::optional<std::string> icon; // icon name or file path
    };
    struct Attempts {
        bool operator==(const Attempts&) const = default;
        std::int32_t pid = 0;
        int count = 0;
    };

    // `selfBundleID`: activations of this program are ignored. The scraper's settings and clock are
    // those given; each read runs a copy of it on the worker thread.
    ScrapeService(IndexCache& cache, platform::Workspace& workspace, platform::Accessibility& accessibility,
                  std::vector<ShippedShortcutsReader::Source> shipped, std::string selfBundleID,
                  Clock clock = Date::now, QObject* parent = nullptr);
    // Stops watching and waits for a running read to end (its result is dropped).
    ~ScrapeService() override;

    // The identifier the desktop's own index is kept and counted under; no application's is like it.
    static constexpr std::string_view desktopBundleID = ":desktop";
    // The icon the desktop's sheet shows.
    static constexpr std::string_view desktopIcon = "user-desktop";

    // Reads the desktop's bindings from `desktop`, from start() on. Before start() only.
    void useDesktop(platform::DesktopShortcuts& desktop) { desktop_ = &desktop; }

    void start();
    void stop();
    void refresh();
    // Reads the desktop's bindings again when what they come from has changed.
    void refreshDesktop();

    std::optional<MenuCommand> command(std::string_view label) const;
    // The index's commands by their combination; the first command with a combination keeps it.
    const std::unordered_map<KeyCombo, MenuCommand>& combos() const { return combos_; }

    const std::optional<Frontmost>& frontmost() const { return frontmost_; }
    // The workspace said it can no longer tell which application is in front: none is, until the next
    // activation. Announced through frontmostChanged.
    bool frontUnknown() const { return frontUnknown_; }
    const std::optional<AppIndex>& index() const { return index_; }
    // The desktop is in front: its index is the one published.
    bool desktopInFront() const { return frontmost_ && frontmost_->bundleID == desktopBundleID; }
    // The desktop's own index, whichever application is in front; absent until read (or loaded from the
    // cache), and where the session's desktop cannot be read.
    const std::optional<AppIndex>& desktopIndex() const { return desktopIndex_; }
    // Its commands by their combination, as combos() has the front's.
    const std::unordered_map<KeyCombo, MenuCommand>& desktopCombos() const { return desktopCombos_; }
    // A read of the application in front is under way or waiting for a thread.
    bool isScraping() const { return isScraping_; }
    const std::map<std::string, Attempts>& attempts() const { return attempts_; }
    bool retryPending() const;

    // Reads under way at once at most: the one in front and a few that wind down by their deadlines.
    static constexpr int readThreads = 3;

    std::vector<double> retryDelays{1.2, 3, 8, 20};
    double staleAfter = 120;
    // The settings every read uses (timeouts, budget, limits; the languages of what programs ship).
    MenuScraper scraper;
    ShippedShortcutsReader shipped;

signals:
    void frontmostChanged();
    void indexChanged();
    void isScrapingChanged();
    // After every read's result has been handled (shown, cached, dropped or retried), and after a read
    // skipped because its application had left the front. For tests and benchmarks.
    void readFinished();
    void desktopIndexChanged();
    // After every read of the desktop's bindings has been handled, changed or not. For tests.
    void desktopReadFinished();

private:
    struct Worker;
    void activated(std::int32_t pid);
    // Another application's index is never shown for one the workspace cannot see.
    void lostFront();
    // No application is in front: the desktop is.
    void desktopCameForward();
    // `changed`: something the bindings come from has changed.
    void readDesktop(bool changed = false);
    void desktopFinished(std::optional<AppIndex> index, bool unchanged,
                         std::vector<std::filesystem::path> sources);
    void watch(const std::vector<std::filesystem::path>& sources);
    // `known`: commands what this build ships gave before in the same languages, used in place of reading
    // it again.
    void submit(std::int32_t pid, const std::string& bundleID, const std::string& name,
                const std::string& version,
                std::optional<ShippedShortcutsReader::Known> known = std::nullopt);
    void finished(AppIndex index, std::int32_t pid, std::int64_t visited, std::int64_t ms,
                  const std::string& version);
    void publishIndex(std::optional<AppIndex> index);
    bool readingFront() const;
    void publishScraping(bool scraping);
    void cancelRetry();

    IndexCache* cache_;
    platform::Workspace* workspace_;
    std::string selfBundleID_;
    Clock clock_;
    std::optional<Frontmost> frontmost_;
    bool frontUnknown_ = false;
    std::optional<AppIndex> index_;
    bool isScraping_ = false;
    std::unordered_map<std::string, MenuCommand> lookup_;
    std::unordered_map<KeyCombo, MenuCommand> combos_;
    std::map<std::string, Attempts> attempts_;
    std::set<std::pair<std::string, std::int32_t>> reading_; // applications with a read under way or waiting
    platform::DesktopShortcuts* desktop_ = nullptr;
    std::optional<AppIndex> desktopIndex_;
    std::unordered_map<KeyCombo, MenuCommand> desktopCombos_;
    bool desktopReading_ = false;
    bool desktopAgain_ = false; // something changed while the desktop was being read
    std::unique_ptr<QFileSystemWatcher> desktopWatcher_;
    std::unique_ptr<QTimer> desktopChanged_;
    std::unique_ptr<platform::Workspace::Observation> observation_;
    std::unique_ptr<QTimer> pendingRetry_;
    std::unique_ptr<Worker> worker_;
};

} // namespace pellam
