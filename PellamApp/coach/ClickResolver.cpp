#include "ClickResolver.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

#include <QGuiApplication>
#include <QThread>

#include "AXElement.h"
#include "scrape/ScrapeService.h"

namespace pellam {

namespace {

// Before any release a program can see.
constexpr Date distantPast(-63114076800.0);

} // namespace

// The hit-test thread: one hit test at a time, in release order. Releases wait in order behind a slow hit
// test, so a menu-title click or a pick is not lost to an application that answers slowly. At most
// waitingLimit wait: an application that stops answering costs each hit test its whole timeout, and past
// the limit the oldest waiting release goes, the one whose menu has most likely been left since and whose
// pick would be measured from the furthest past. Results go back to the receiver's thread as queued calls;
// ending the queue waits for the hit test under way and drops its result.
class ClickResolver::Queue {
public:
    using Completion = std::function<void(const Release&, const Hit&)>;

    Queue(platform::Accessibility& accessibility, QObject* receiver, Completion completion,
          const std::string& label)
        : accessibility_(&accessibility), receiver_(receiver), completion_(std::move(completion)) {
        thread_.reset(QThread::create([this] { run(); }));
        // Linux keeps only the first 15 bytes as the thread's name; Qt and debuggers see the whole label.
        thread_->setObjectName(QString::fromStdString(label));
        thread_->start();
    }

    ~Queue() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            waiting_.clear();
        }
        wake_.notify_all();
        thread_->wait();
    }

    void submit(const Release& release) {
        {
            std::lock_guard lock(mutex_);
            if (waiting_.size() >= waitingLimit) {
                waiting_.pop_front();
            }
            waiting_.push_back(release);
        }
        wake_.notify_one();
    }

private:
    void run() {
        for (;;) {
            Release release;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
                if (stopping_) {
                    return;
                }
                release = waiting_.front();
                waiting_.pop_front();
            }
            if (auto hit = hitTest(release)) {
                deliver(release, std::move(*hit));
            }
        }
    }

    std::optional<Hit> hitTest(const Release& release) const {
        const auto element = AXElement::elementAt(*accessibility_, release.at.x, release.at.y, hitTestTimeout,
                                                  release.releasedAt);
        // Only the application in front is watched: a button of another program (a file chooser's "Save",
        // another window's toolbar) is not its command, and is not asked for its name either.
        if (!element || element->pid() != release.frontmost) {
            return std::nullopt;
        }
        Hit hit;
        hit.role = element->string("AXRole");
        hit.label = element->string("AXTitle");
        // Icon buttons and many toolkit items carry an empty name and say what they do in the description.
        if (!hit.label || hit.label->empty()) {
            hit.label = element->string("AXDescription");
        }
        return hit;
    }

    // Posting under the lock keeps the destructor from passing its stop flag until the post is done; the
    // receiver drops posted calls when it is destroyed.
    void deliver(const Release& release, Hit hit) {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            return;
        }
        QMetaObject::invokeMethod(
            receiver_,
            [completion = completion_, release, hit = std::move(hit)] { completion(release, hit); },
            Qt::QueuedConnection);
    }

    platform::Accessibility* accessibility_;
    QObject* receiver_;
    Completion completion_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Release> waiting_;
    bool stopping_ = false;
    std::unique_ptr<QThread> thread_;
};

ClickResolver::ClickResolver(ScrapeService& scraper, platform::Accessibility& accessibility,
                             const std::string& bundleID, IsActive isActive)
    : scraper_(&scraper), isActive_(std::move(isActive)), lastResolution_(distantPast) {
    if (!isActive_) {
        isActive_ = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
    }
    queue_ = std::make_unique<Queue>(
        accessibility, &context_, [this](const Release& release, const Hit& hit) { complete(release, hit); },
        bundleID + ".hittest");
}

ClickResolver::~ClickResolver() {
    // First, so that no result is posted while the members below go.
    queue_.reset();
}

void ClickResolver::handle(const EventTap::Signal& signal) {
    if (const auto* down = std::get_if<EventTap::MouseDown>(&signal)) {
        mouseDownAt_ = down->when;
        return;
    }
    const auto* up = std::get_if<EventTap::MouseUp>(&signal);
    if (!up) {
        return;
    }
    // Double clicks and bounces cost no request. The gap counts from the last release taken, so a run of
    // fast clicks is sampled rather than ignored; a NaN gap fails the test too.
    const double gap = up->when - lastResolution_;
    if (!(gap >= minimumGap)) {
        return;
    }
    lastResolution_ = up->when;
    resolve({up->at, mouseDownAt_.value_or(up->when), up->when, 0});
}

void ClickResolver::resolve(const Release& release) {
    // An index from the application's shortcuts window has no menu behind it whose picks could be watched,
    // nor has the desktop's; one from its menu bar's files has, on the bus once the user opens a menu.
    if (!scraper_->index() || scraper_->index()->source == IndexSource::shortcutsWindow ||
        scraper_->index()->source == IndexSource::desktopBindings) {
        return;
    }
    if (isActive_() || !scraper_->frontmost()) {
        return;
    }
    Release taken = release;
    taken.frontmost = scraper_->frontmost()->pid;
    queue_->submit(taken);
}

void ClickResolver::complete(const Release& release, const Hit& hit) {
    // Another application came to the front meanwhile: the index at hand is not the one the click was in.
    if (!scraper_->frontmost() || scraper_->frontmost()->pid != release.frontmost) {
        return;
    }
    if (hit.role == "AXMenuBarItem") {
        // A menu title opens its menu: the journey to the item starts here.
        menuOpenedAt_ = release.releasedAt;
        return;
    }
    if (!hit.label) {
        return;
    }
    const auto command = scraper_->command(*hit.label);
    if (!command) {
        return;
    }
    const double took = elapsed(hit.role, release);
    menuOpenedAt_.reset();
    if (onCommand) {
        onCommand(*command, took);
    }
}

double ClickResolver::elapsed(const std::optional<std::string>& role, const Release& release) const {
    const double press = release.releasedAt - release.pressStart;
    if (role == "AXMenuItem" && menuOpenedAt_) {
        // A journey that is too long (or not a number) was not one trip through the menu.
        const double journey = release.releasedAt - *menuOpenedAt_;
        if (journey <= journeyLimit) {
            return std::max(press, journey);
        }
    }
    return press;
}

} // namespace pellam
