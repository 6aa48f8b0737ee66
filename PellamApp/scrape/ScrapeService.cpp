#include "ScrapeService.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>

#include <QFileSystemWatcher>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include "Log.h"
#include "Normalize.h"

namespace pellam {

using namespace std::string_literals;

// The read threads: a few, each running one read at a time, so that the application in front never
// waits for a read of another (a slow application's read ends by its own deadline meanwhile). A read
// that finds, when its turn comes, that its application is no longer in front does not run. Results go
// back to the receiver's thread as queued calls. Ending it drops the reads still waiting, waits for
// those under way and stops every later delivery, so nothing reaches a receiver that is being destroyed.
struct ScrapeService::Worker {
    Worker(QObject* receiver, const std::string& label) : receiver_(receiver) {
        for (int i = 0; i < readThreads; ++i) {
            auto& thread = threads_.emplace_back(QThread::create([this] { run(); }));
            thread->setObjectName(QString::fromStdString(label));
            thread->start(QThread::LowPriority);
        }
    }

    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            jobs_.clear();
        }
        wake_.notify_all();
        for (auto& thread : threads_) {
            thread->wait();
        }
    }

    // `skipped` is delivered to the receiver in place of the read when the read does not run. A read
    // for `anyFront` runs whoever is in front.
    void submit(std::string bundleID, std::function<void()> read, std::function<void()> skipped,
                bool anyFront = false) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back({std::move(bundleID), std::move(read), std::move(skipped), anyFront});
        }
        wake_.notify_one();
    }

    void setFront(std::string bundleID) {
        std::lock_guard lock(mutex_);
        front_ = std::move(bundleID);
    }

    // Called from a job. Holding the lock while posting keeps the destructor from passing its stop flag
    // until the post is done; the receiver drops posted calls when it is destroyed.
    void deliver(std::function<void()> call) {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            QMetaObject::invokeMethod(receiver_, std::move(call), Qt::QueuedConnection);
        }
    }

private:
    struct Job {
        std::string bundleID;
        std::function<void()> read;
        std::function<void()> skipped;
        bool anyFront = false;
    };

    void run() {
        for (;;) {
            Job job;
            bool stale = false;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                if (stopping_) {
                    return;
                }
                job = std::move(jobs_.front());
                jobs_.pop_front();
                stale = !job.anyFront && job.bundleID != front_;
            }
            if (stale) {
                deliver(std::move(job.skipped));
            } else {
                job.read();
            }
        }
    }

    QObject* receiver_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::string front_;
    bool stopping_ = false;
    std::vector<std::unique_ptr<QThread>> threads_;
};

namespace {

std::string versionOf(const platform::RunningApplication& app) {
    return app.bundleVersion.empty() ? "unknown" : app.bundleVersion;
}

// Changes to the desktop's files come in bursts (a settings daemon writes, renames and writes again): they
// are read once the burst is over.
constexpr std::chrono::milliseconds desktopSettleTime{250};

} // namespace

ScrapeService::ScrapeService(IndexCache& cache, platform::Workspace& workspace,
                             platform::Accessibility& accessibility,
                             std::vector<ShippedShortcutsReader::Source> shippedSources,
                             std::string selfBundleID, Clock clock, QObject* parent)
    : QObject(parent), scraper(accessibility, clock), shipped(std::move(shippedSources)), cache_(&cache),
      workspace_(&workspace), selfBundleID_(std::move(selfBundleID)), clock_(std::move(clock)),
      worker_(std::make_unique<Worker>(this, selfBundleID_ + ".scrape")) {}

ScrapeService::~ScrapeService() {
    // First, so that no result is posted once the members below start to go.
    worker_.reset();
    observation_.reset();
    pendingRetry_.reset();
    desktopWatcher_.reset();
    desktopChanged_.reset();
}

void ScrapeService::start() {
    if (desktop_ && !desktopChanged_) {
        // What the last session read is there at once, read again below if it is out of date.
        if (auto cached = cache_->anyIndex(std::string(desktopBundleID));
            cached && cached->source == IndexSource::desktopBindings) {
            desktopIndex_ = std::move(cached);
            desktopCombos_.clear();
            for (const auto& command : desktopIndex_->commands) {
                desktopCombos_.emplace(command.combo, command);
            }
        }
        desktopChanged_ = std::make_unique<QTimer>();
        desktopChanged_->setSingleShot(true);
        desktopChanged_->setInterval(desktopSettleTime);
        connect(desktopChanged_.get(), &QTimer::timeout, this, [this] { readDesktop(true); });
        desktopWatcher_ = std::make_unique<QFileSystemWatcher>();
        const auto changed = [this] { desktopChanged_->start(); };
        connect(desktopWatcher_.get(), &QFileSystemWatcher::fileChanged, this, changed);
        connect(desktopWatcher_.get(), &QFileSystemWatcher::directoryChanged, this, changed);
        readDesktop();
    }
    // The workspace may call the handler while it is reporting something else; acting on the next turn
    // keeps the service out of its call stack.
    observation_ = workspace_->observeActivations([self = QPointer(this)](std::int32_t pid) {
        if (!self) {
            return;
        }
        QMetaObject::invokeMethod(
            self.data(),
            [self, pid] {
                if (self) {
                    self->activated(pid);
                }
            },
            Qt::QueuedConnection);
    });
    if (const auto front = workspace_->frontmostApplication()) {
        activated(front->pid);
    } else {
        desktopCameForward();
    }
}

void ScrapeService::stop() {
    observation_.reset();
    cancelRetry();
}

void ScrapeService::refresh() {
    if (!frontmost_) {
        return;
    }
    if (desktopInFront()) {
        refreshDesktop();
        return;
    }
    const auto app = workspace_->application(frontmost_->pid);
    if (!app) {
        return;
    }
    attempts_[frontmost_->bundleID] = {frontmost_->pid, 0};
    submit(frontmost_->pid, frontmost_->bundleID, frontmost_->name, versionOf(*app));
}

std::optional<MenuCommand> ScrapeService::command(std::string_view label) const {
    const std::string key = Normalize::command(label);
    if (!Normalize::isPlausibleCommand(key)) {
        return std::nullopt;
    }
    const auto found = lookup_.find(key);
    return found == lookup_.end() ? std::nullopt : std::optional(found->second);
}

bool ScrapeService::retryPending() const {
    return pendingRetry_ && pendingRetry_->isActive();
}

void ScrapeService::activated(std::int32_t pid) {
    if (pid == 0) {
        lostFront();
        return;
    }
    if (pid == platform::Workspace::desktopInFront) {
        desktopCameForward();
        return;
    }
    const auto app = workspace_->application(pid);
    if (!app || app->bundleID.empty() || app->bundleID == selfBundleID_) {
        return;
    }
    if (app->desktopShell) {
        desktopCameForward();
        return;
    }
    cancelRetry();

    Frontmost front{pid, app->bundleID, app->name.empty() ? app->bundleID : app->name,
                    app->icon.empty() ? std::nullopt : std::optional(app->icon)};
    if (frontmost_ != front) {
        frontmost_ = std::move(front);
        frontUnknown_ = false;
        worker_->setFront(app->bundleID);
        emit frontmostChanged();
    }
    // Coming back to the application already shown keeps its index on screen while it is read again.
    if (!index_ || index_->bundleID != app->bundleID) {
        publishIndex(std::nullopt);
    }
    // A new process of the same application gets a fresh set of retries.
    if (auto entry = attempts_.find(app->bundleID); entry != attempts_.end() && entry->second.pid != pid) {
        entry->second = {pid, 0};
    }

    const std::string version = versionOf(*app);
    std::optional<ShippedShortcutsReader::Known> known;
    if (auto cached = cache_->anyIndex(app->bundleID)) {
        const bool sameBuild = cached->bundleVersion == version;
        const bool fresh = sameBuild && !cached->truncated && clock_() - cached->scrapedAt < staleAfter;
        // The menus are asked again as for any application, but what a program ships cannot change without
        // the program changing.
        if (!app->bundleVersion.empty() && sameBuild && cached->source != IndexSource::menuBar &&
            cached->titleLanguages == shipped.languages) {
            known = ShippedShortcutsReader::Known{cached->source, cached->sourceVersion, cached->commands};
        }
        publishIndex(std::move(cached));
        if (fresh) {
            publishScraping(readingFront());
            return;
        }
    }
    submit(pid, app->bundleID, frontmost_->name, version, std::move(known));
}

void ScrapeService::lostFront() {
    cancelRetry();
    if (frontUnknown_) {
        return;
    }
    frontmost_.reset();
    frontUnknown_ = true;
    // Reads waiting for their turn are skipped; one under way finds nobody in front and is dropped.
    worker_->setFront({});
    publishIndex(std::nullopt);
    publishScraping(false);
    emit frontmostChanged();
}

void ScrapeService::desktopCameForward() {
    if (!desktop_) {
        return;
    }
    cancelRetry();
    Frontmost front{0, std::string(desktopBundleID), desktopIndex_ ? desktopIndex_->appName : std::string(),
                    std::string(desktopIcon)};
    if (frontmost_ != front) {
        frontmost_ = std::move(front);
        frontUnknown_ = false;
        // Reads of applications waiting for their turn are skipped.
        worker_->setFront(frontmost_->bundleID);
        emit frontmostChanged();
    }
    publishIndex(desktopIndex_);
    publishScraping(false);
    // Nothing is read when nothing it comes from has changed.
    readDesktop();
}

void ScrapeService::refreshDesktop() {
    readDesktop();
}

void ScrapeService::readDesktop(bool changed) {
    if (!desktop_) {
        return;
    }
    // A read under way may have looked at the files before they changed; otherwise it serves this request.
    if (desktopReading_) {
        desktopAgain_ = desktopAgain_ || changed;
        return;
    }
    desktopReading_ = true;
    std::optional<std::pair<std::string, std::vector<std::string>>> known;
    if (desktopIndex_) {
        known.emplace(desktopIndex_->sourceVersion, desktopIndex_->titleLanguages);
    }
    Worker* worker = worker_.get();
    auto read = [this, worker, desktop = desktop_, languages = shipped.languages, clock = clock_,
                 known = std::move(known)] {
        const auto began = std::chrono::steady_clock::now();
        const std::string version = desktop->contentVersion();
        auto sources = desktop->sources();
        if (known && known->first == version && known->second == languages) {
            worker->deliver([this, sources = std::move(sources)]() mutable {
                desktopFinished(std::nullopt, true, std::move(sources));
            });
            return;
        }
        std::optional<AppIndex> index;
        if (auto bindings = desktop->read(languages)) {
            index.emplace();
            index->bundleID = std::string(desktopBundleID);
            index->appName = bindings->desktop;
            index->commands = ShippedShortcutsReader::commands(bindings->groups);
            index->scrapedAt = clock();
            index->source = IndexSource::desktopBindings;
            index->sourceVersion = version;
            index->titleLanguages = languages;
        }
        const std::int64_t ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began)
                .count();
        if (index) {
            Log::info(index->appName + ": " + std::to_string(index->commands.size()) +
                      " shortcuts from the desktop's settings in " + std::to_string(ms) + "ms");
        }
        worker->deliver([this, index = std::move(index), sources = std::move(sources)]() mutable {
            desktopFinished(std::move(index), false, std::move(sources));
        });
    };
    auto skipped = [this] {
        desktopReading_ = false;
        emit desktopReadFinished();
    };
    worker->submit(std::string(desktopBundleID), std::move(read), std::move(skipped), true);
}

void ScrapeService::desktopFinished(std::optional<AppIndex> index, bool unchanged,
                                    std::vector<std::filesystem::path> sources) {
    desktopReading_ = false;
    watch(sources);
    if (!unchanged && desktopIndex_ != index) {
        if (index && !index->commands.empty()) {
            cache_->store(*index);
        }
        desktopIndex_ = std::move(index);
        desktopCombos_.clear();
        if (desktopIndex_) {
            for (const auto& command : desktopIndex_->commands) {
                desktopCombos_.emplace(command.combo, command);
            }
        }
        emit desktopIndexChanged();
        if (desktopInFront()) {
            if (const std::string name = desktopIndex_ ? desktopIndex_->appName : std::string();
                frontmost_->name != name) {
                frontmost_->name = name;
                emit frontmostChanged();
            }
            publishIndex(desktopIndex_);
        }
    }
    if (desktopAgain_) {
        desktopAgain_ = false;
        readDesktop(true);
    }
    emit desktopReadFinished();
}

void ScrapeService::watch(const std::vector<std::filesystem::path>& sources) {
    // The watcher stays, so that nothing it has seen is lost; after every read the paths are brought up to
    // date, a file replaced by renaming another onto it being a new file. Where a source is missing (no
    // setting was ever changed), the nearest folder that is there tells when it comes.
    QStringList wanted;
    for (auto source : sources) {
        std::error_code error;
        while (source.has_relative_path() && !std::filesystem::exists(source, error)) {
            source = source.parent_path();
        }
        if (source.has_relative_path()) {
            if (const auto path = QString::fromStdString(source.string()); !wanted.contains(path)) {
                wanted.push_back(path);
            }
        }
    }
    QStringList unwanted;
    for (const auto& path : desktopWatcher_->files() + desktopWatcher_->directories()) {
        if (!wanted.removeOne(path)) {
            unwanted.push_back(path);
        }
    }
    // A path given up is one that stood in for a source that has come since the read began (or a source
    // that has gone): what changed meanwhile is looked at once more.
    if (!unwanted.isEmpty()) {
        desktopWatcher_->removePaths(unwanted);
        desktopChanged_->start();
    }
    if (!wanted.isEmpty()) {
        desktopWatcher_->addPaths(wanted);
    }
}

void ScrapeService::submit(std::int32_t pid, const std::string& bundleID, const std::string& name,
                           const std::string& version, std::optional<ShippedShortcutsReader::Known> known) {
    // A read of this process under way or waiting serves this request too.
    const bool added = reading_.emplace(bundleID, pid).second;
    publishScraping(readingFront());
    if (!added) {
        return;
    }
    // The job owns copies of everything it needs and reaches the service only through the delivered call.
    Worker* worker = worker_.get();
    auto skipped = [this, bundleID, pid] {
        reading_.erase({bundleID, pid});
        publishScraping(readingFront());
        emit readFinished();
    };
    auto read = [this, worker, reader = scraper, shippedReader = shipped, clock = clock_, pid, bundleID, name,
                 version, known = std::move(known)]() mutable {
        const auto began = std::chrono::steady_clock::now();
        MenuScraper::Result result = reader.scrape(pid);
        const auto stoodIn = shippedReader.standIn(pid, result, std::move(known));
        const std::int64_t ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began)
                .count();
        AppIndex index;
        index.bundleID = bundleID;
        index.appName = name;
        index.bundleVersion = version;
        index.commands = std::move(result.commands);
        index.unreadableMenus = std::move(result.unreadableMenus);
        index.truncated = result.truncated;
        index.scrapedAt = clock();
        if (stoodIn) {
            index.source = stoodIn->kind;
            index.sourceVersion = stoodIn->version;
            index.titleLanguages = shippedReader.languages;
        }
        worker->deliver([this, index = std::move(index), pid, visited = result.visited, ms,
                         version]() mutable { finished(std::move(index), pid, visited, ms, version); });
    };
    worker->submit(bundleID, std::move(read), std::move(skipped));
}

void ScrapeService::finished(AppIndex index, std::int32_t pid, std::int64_t visited, std::int64_t ms,
                             const std::string& version) {
    reading_.erase({index.bundleID, pid});
    publishScraping(readingFront());
    Log::info(index.appName + ": " + std::to_string(index.commands.size()) + " shortcuts from " +
              (index.source == IndexSource::menuBar ? std::to_string(visited) + " items"
                                                    : "its "s + std::string(phraseOf(index.source))) +
              " in " + std::to_string(ms) + "ms" + (index.truncated ? " (truncated)" : ""));

    // The user has moved on: a late result is neither shown nor kept.
    if (!frontmost_ || frontmost_->bundleID != index.bundleID) {
        emit readFinished();
        return;
    }

    const std::string bundleID = index.bundleID;
    const std::string appName = index.appName;
    if (!index.commands.empty() && !index.truncated) {
        cache_->store(index);
        attempts_[bundleID] = {pid, 0};
        publishIndex(std::move(index));
        emit readFinished();
        return;
    }

    // Empty or cut short: shown only when it beats what is on screen, never cached, and read again later.
    const bool improves = index_ ? index.commands.size() > index_->commands.size() : !index.commands.empty();
    if (improves) {
        publishIndex(std::move(index));
    }
    const auto entry = attempts_.find(bundleID);
    const int spent = entry == attempts_.end() ? 0 : entry->second.count;
    if (static_cast<std::size_t>(spent) < retryDelays.size()) {
        attempts_[bundleID] = {pid, spent + 1};
        // Replacing the timer cancels an earlier retry, so a refresh during a wait does not start a second
        // chain of reads.
        pendingRetry_ = std::make_unique<QTimer>();
        pendingRetry_->setSingleShot(true);
        const double delay = std::max(0.0, retryDelays[static_cast<std::size_t>(spent)]);
        pendingRetry_->setInterval(std::chrono::milliseconds(std::llround(delay * 1000)));
        connect(pendingRetry_.get(), &QTimer::timeout, this, [this, pid, bundleID, appName, version] {
            if (!frontmost_ || frontmost_->bundleID != bundleID) {
                return;
            }
            submit(pid, bundleID, appName, version);
        });
        pendingRetry_->start();
    } else {
        Log::info(appName + ": giving up after " + std::to_string(spent) + " attempts");
    }
    emit readFinished();
}

void ScrapeService::publishIndex(std::optional<AppIndex> index) {
    if (index_ == index) {
        return;
    }
    index_ = std::move(index);
    // The look-ups are built here, once per index, not on every click or keystroke.
    lookup_ = index_ ? index_->lookupTable() : std::unordered_map<std::string, MenuCommand>{};
    combos_.clear();
    if (index_) {
        for (const auto& command : index_->commands) {
            combos_.emplace(command.combo, command); // the first command with a combo keeps it
        }
    }
    emit indexChanged();
}

bool ScrapeService::readingFront() const {
    if (!frontmost_) {
        return false;
    }
    const auto next = reading_.lower_bound({frontmost_->bundleID, std::numeric_limits<std::int32_t>::min()});
    return next != reading_.end() && next->first == frontmost_->bundleID;
}

void ScrapeService::publishScraping(bool scraping) {
    if (isScraping_ == scraping) {
        return;
    }
    isScraping_ = scraping;
    emit isScrapingChanged();
}

void ScrapeService::cancelRetry() {
    pendingRetry_.reset();
}

} // namespace pellam
