#include "AppDelegate.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include "CoachEngine.h"
#include "L10n.h"
#include "Log.h"
#include "coach/ClickResolver.h"
#include "coach/NudgeController.h"
#include "coach/ShortcutMatcher.h"
#include "language/LanguageSelection.h"
#include "lume/DesktopPreferences.h"
#include "presentation/OverlayPanel.h"
#include "presentation/SheetController.h"
#include "scrape/ScrapeService.h"
#include "settings/SettingsView.h"
#include "shell/AutostartEntry.h"
#include "shell/AutostartSetup.h"
#include "shell/MenuBarController.h"
#include "shell/PanelWindow.h"
#include "update/InstallLocation.h"
#include "update/PellamUpdater.h"
#include "welcome/WelcomeView.h"

namespace pellam {

namespace {

// Timer work runs as its own task on the event loop, never inside the timer's callback.
template <class Work> void postToMain(QObject* context, Work work) {
    QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
}

// What the coach holds to: three picks within a week, one toast per command every half hour, six a day,
// none for picks faster than 0.45 seconds.
constexpr CoachPolicy coachPolicy{3, Date::week, 1'800, 6, 0.45};

} // namespace

AppDelegate::AppDelegate(PlatformServices platform, Options options, QObject* parent)
    : AppActions(parent), platform_(platform), options_(std::move(options)), store_(options_.usage),
      tap_(platform.input, platform.accessibility), hold_(platform.settings),
      nudge_(std::make_unique<NudgeController>(NudgeController::defaultDuration, &platform_.workspace)) {
    pendingSave_.setSingleShot(true);
    pendingSave_.setInterval(saveDelay);
    QObject::connect(&pendingSave_, &QTimer::timeout, this,
                     [this] { postToMain(this, [this] { store_.save(); }); });
}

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
                                                   platform_.shipped, options_.bundleID);
        scraper_->shipped.languages = options_.titleLanguages;
        if (platform_.desktop) {
            scraper_->useDesktop(*platform_.desktop);
        }
    }
    return *scraper_;
}

CoachEngine& AppDelegate::coach() {
    if (!coach_) {
        coach_ = std::make_unique<CoachEngine>(store_, coachPolicy);
    }
    return *coach_;
}

ClickResolver& AppDelegate::clicks() {
    if (!clicks_) {
        clicks_ = std::make_unique<ClickResolver>(scraper(), platform_.accessibility, options_.bundleID);
    }
    return *clicks_;
}

SheetController& AppDelegate::sheet() {
    if (!sheet_) {
        sheet_ = std::make_unique<SheetController>(scraper(), store_, platform_.accessibility,
                                                   platform_.workspace, platform_.settings);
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
    // Before the welcome window, which says whether Pellam starts at login.
    AutostartSetup::run(AutostartEntry::forRunningProgram(), platform_.settings,
                        InstallLocation::runningInstalled);

    menuBar_ = std::make_unique<MenuBarController>(store_, scraper(), *this, platform_.accessibility,
                                                   platform_.input, platform_.settings);
    menuBar_->install();

    scraper().start();

    const QPointer<AppDelegate> self(this);
    tap_.onSignal = [self](const EventTap::Signal& signal) {
        if (!self) {
            return;
        }
        self->hold_.handle(signal);
        self->desktopSheetInput(signal);
        self->clicks().handle(signal);
        self->menuBar_->inputSeen(signal);
        if (const auto* key = std::get_if<EventTap::KeyDown>(&signal)) {
            self->keyPressed(key->keyCode, key->flags);
        }
    };
    clicks().onCommand = [self](const MenuCommand& command, double elapsed) {
        if (self) {
            self->commandRun(command, elapsed);
        }
    };
    hold_.onShow = [self] {
        if (self) {
            self->desktopSheetShown_ = false;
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
        showWelcome();
        startTrustPolling();
    }

    // The desktop's appearance and motion settings take a bus round trip to read: done here, not by the
    // first sheet.
    DesktopPreferences::shared();
    // The first toast would wait for its window and fonts; they are made once the launch is over.
    postToMain(this, [self] {
        if (self) {
            self->nudge_->prepare();
        }
    });

    saveTimer_ = std::make_unique<QTimer>();
    saveTimer_->setInterval(60'000);
    QObject::connect(saveTimer_.get(), &QTimer::timeout, this,
                     [this] { postToMain(this, [this] { store_.save(); }); });
    saveTimer_->start();

    // Weekly update checks, in an installed copy only; the first one waits a minute after launch.
    updater().start();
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
    if (!tap_.isRunning() && !platform_.input.hasAccess()) {
        // The helper may be given its right while Pellam runs: keep polling, without trying (and
        // logging a failure) every second. The window drops the accessibility card once it is granted.
        if (welcomeWindow_) {
            if (auto* view = qobject_cast<WelcomeView*>(welcomeWindow_->content())) {
                view->setMissing(missingAccess());
            }
        }
        return;
    }
    trustPoll_.reset();
    if (tap_.start()) {
        hold_.reset();
        scraper().refresh();
        if (welcomeWindow_) {
            welcomeWindow_->close();
            welcomeWindow_.reset();
        }
        Log::info("access granted; Pellam running");
    }
}

WelcomeView::Missing AppDelegate::missingAccess() const {
    return {!platform_.accessibility.isProcessTrusted(), !platform_.input.hasAccess()};
}

void AppDelegate::keyPressed(std::int64_t keyCode, std::uint64_t flags) {
    nudge_->hide();
    if (!platform_.settings.boolean("graduationEnabled").value_or(true)) {
        return;
    }
    const auto combo = ShortcutMatcher::combo(keyCode, flags, platform_.keyboardLayout);
    if (!combo) {
        return;
    }
    // The desktop takes its own keys before any application sees them, whichever is in front.
    const auto& desktopCombos = scraper().desktopCombos();
    if (const auto found = desktopCombos.find(*combo); found != desktopCombos.end()) {
        if (store_.markLearned(ScrapeService::desktopBundleID, found->second.key)) {
            saveSoon();
        }
        return;
    }
    const auto& frontmost = scraper().frontmost();
    if (!frontmost) {
        return;
    }
    const auto& combos = scraper().combos();
    const auto found = combos.find(*combo);
    if (found == combos.end()) {
        return;
    }
    const MenuCommand& command = found->second;
    if (!store_.markLearned(frontmost->bundleID, command.key)) {
        return;
    }
    saveSoon();
    if (nudged_.contains(UsageStore::identity(frontmost->bundleID, command.key))) {
        nudge_->show(command.title, command.combo, NudgeView::Graduated{});
    }
}

void AppDelegate::commandRun(const MenuCommand& command, double elapsed) {
    const auto& frontmost = scraper().frontmost();
    if (!frontmost) {
        return;
    }
    const Date now = Date::now();
    store_.record({frontmost->bundleID, command.key, command.title, command.combo.display(), elapsed, now});
    saveSoon();
    if (coach().consider(frontmost->bundleID, command.key, elapsed).kind() != CoachDecision::Kind::nudge) {
        return;
    }
    const auto count = store_.count(frontmost->bundleID, command.key, now - Date::week);
    nudged_.insert(UsageStore::identity(frontmost->bundleID, command.key));
    nudge_->show(command.title, command.combo, NudgeView::Teach{count});
}

void AppDelegate::saveSoon() {
    // Not restarted by later changes: a steady stream of picks still reaches the disk every few seconds.
    if (!pendingSave_.isActive()) {
        pendingSave_.start();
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

void AppDelegate::showSettings() {
    if (settingsWindow_) {
        settingsWindow_->present();
        return;
    }
    const QPointer<AppDelegate> self(this);
    SettingsView::Callbacks callbacks{
        [self] {
            if (!self)
                return;
            // All at once: nothing may see the log erased and the cache or the toasts' memory still there.
            self->store_.reset();
            self->cache().clear();
            self->nudged_.clear();
        },
        [self] {
            if (self)
                self->requestAccess();
        },
        [self](TriggerModifier modifier) {
            if (!self)
                return;
            self->hold_.trigger = modifier;
            self->hold_.reset();
        },
        [self](TriggerMode mode) {
            if (!self)
                return;
            self->hold_.mode = mode;
            self->hold_.reset();
        },
    };
    auto memory = std::make_shared<SettingsView::Memory>();
    SettingsView::Sources sources{store_, scraper(), platform_.accessibility, platform_.settings,
                                  LanguageSelection::shared()};
    settingsWindow_ = std::make_unique<PanelWindow>(
        QStringLiteral("Pellam"), LanguageSelection::shared(), [sources, callbacks, memory](QWidget* parent) {
            return new SettingsView(sources, callbacks, memory, parent);
        });
    settingsWindow_->present();
}

void AppDelegate::showWelcome() {
    if (welcomeWindow_) {
        welcomeWindow_->present();
        return;
    }
    const QPointer<AppDelegate> self(this);
    auto onGrant = [self] {
        if (self)
            self->requestAccess();
    };
    // Built again on a language change: it shows what is missing at that moment.
    welcomeWindow_ = std::make_unique<PanelWindow>(
        QString::fromStdString(L10n::string("Welcome to Pellam")), LanguageSelection::shared(),
        [self, onGrant](QWidget* parent) {
            return new WelcomeView(onGrant, self ? self->missingAccess() : WelcomeView::Missing{}, parent);
        });
    welcomeWindow_->center();
    welcomeWindow_->present();
}

PellamUpdater& AppDelegate::updater() {
    if (!updater_) {
        updater_ = std::make_unique<PellamUpdater>(
            platform_.settings,
            PellamUpdater::defaults(QCoreApplication::applicationVersion().toStdString()));
    }
    return *updater_;
}

void AppDelegate::checkForUpdates() {
    updater().checkForUpdates();
}

void AppDelegate::showDesktopShortcuts() {
    desktopSheetShown_ = sheet().showDesktop();
}

void AppDelegate::desktopSheetInput(const EventTap::Signal& signal) {
    if (!desktopSheetShown_ || hold_.showing()) {
        return;
    }
    constexpr std::int64_t escapeKeyCode = 53;
    const auto* key = std::get_if<EventTap::KeyDown>(&signal);
    const bool press = std::holds_alternative<EventTap::MouseDown>(signal) ||
                       std::holds_alternative<EventTap::OtherPointer>(signal);
    if ((key && key->keyCode == escapeKeyCode) || press) {
        desktopSheetShown_ = false;
        if (sheet_ && sheet_->panel()) {
            sheet_->panel()->dismiss(true);
        }
    }
}

} // namespace pellam
