#include "AppDelegate.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include "Log.h"
#include "lume/DesktopPreferences.h"
#include "presentation/OverlayPanel.h"
#include "presentation/SheetController.h"
#include "scrape/ScrapeService.h"
#include "shell/MenuBarController.h"

namespace pellam {

namespace {

// Timer work runs as its own task on the event loop, never inside the timer's callback.
template <class Work> void postToMain(QObject* context, Work work) {
    QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
}

} // namespace

AppDelegate::AppDelegate(PlatformServices platform, Options options, QObject* parent)
    : AppActions(parent), platform_(platform), options_(std::move(options)), store_(options_.usage),
      tap_(platform.input, platform.accessibility), hold_(platform.settings) {}

AppDelegate::~AppDelegate() = default;

IndexCache& AppDelegate::cache() {
    if (!cache_) {
        cache_ = std::make_unique<IndexCache>(options_.indexCache);
    }
    return *cache_;
}

ScrapeService& AppDelegate::scraper() {
    if (!scraper_) {
        scraper_ = std::make_unique<ScrapeService>(cache(), platform_.workspace, platform_.accessibility,
                                                   options_.bundleID);
    }
    return *scraper_;
}

SheetController& AppDelegate::sheet() {
    if (!sheet_) {
        sheet_ =
            std::make_unique<SheetController>(scraper(), store_, platform_.accessibility, platform_.settings);
    }
    return *sheet_;
}

void AppDelegate::applicationDidFinishLaunching() {
    platform_.settings.registerDefaults({
        {"graduationEnabled", true},
        {"holdDelay", 0.25},
        {"triggerMode", std::string("hold")},
        {"sheetPosition", std::string("center")},
    });

    menuBar_ = std::make_unique<MenuBarController>(store_, scraper(), *this, platform_.accessibility,
                                                   platform_.settings);
    menuBar_->install();

    scraper().start();

    const QPointer<AppDelegate> self(this);
    tap_.onSignal = [self](const EventTap::Signal& signal) {
        if (self) {
            self->hold_.handle(signal);
        }
    };
    hold_.onShow = [self] {
        if (self) {
            self->sheet().show();
        }
    };
    hold_.onHide = [self] {
        if (self && self->sheet_ && self->sheet_->panel()) {
            self->sheet_->panel()->dismiss(true);
        }
    };

    if (tap_.start()) {
        Log::info("Pellam running");
    } else {
        startTrustPolling();
    }

    // The desktop's appearance and motion settings take a bus round trip to read: done here, not by the
    // first sheet.
    DesktopPreferences::shared();

    saveTimer_ = std::make_unique<QTimer>();
    saveTimer_->setInterval(60'000);
    QObject::connect(saveTimer_.get(), &QTimer::timeout, this,
                     [this] { postToMain(this, [this] { store_.save(); }); });
    saveTimer_->start();
}

void AppDelegate::applicationWillTerminate() {
    store_.save();
    tap_.stop();
    if (scraper_) {
        scraper_->stop();
    }
}

void AppDelegate::startTrustPolling() {
    if (trustPoll_) {
        return;
    }
    trustPoll_ = std::make_unique<QTimer>();
    trustPoll_->setInterval(1000);
    QObject::connect(trustPoll_.get(), &QTimer::timeout, this,
                     [this] { postToMain(this, [this] { trustTick(); }); });
    trustPoll_->start();
}

void AppDelegate::trustTick() {
    if (!trustPoll_ || !platform_.accessibility.isProcessTrusted()) {
        return;
    }
    trustPoll_.reset();
    if (tap_.start()) {
        hold_.reset();
        scraper().refresh();
        Log::info("access granted; Pellam running");
    }
}

void AppDelegate::requestAccess() {
    platform_.accessibility.requestTrust();
    startTrustPolling();
}

void AppDelegate::refreshIndex() {
    scraper().refresh();
}

void AppDelegate::quit() {
    QCoreApplication::quit();
}

// The settings window and the update check come with their own work; until then the items stay inert.
void AppDelegate::showSettings() {}

void AppDelegate::checkForUpdates() {}

} // namespace pellam
