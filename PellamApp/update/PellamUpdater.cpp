#include "PellamUpdater.h"

#include <algorithm>

#include <QDesktopServices>

#include "Log.h"
#include "update/InstallLocation.h"

namespace pellam {

PellamUpdater::Options PellamUpdater::defaults(std::string currentVersion) {
    Options options;
    options.currentVersion = std::move(currentVersion);
    options.installed = [] { return InstallLocation::runningInstalled(); };
    options.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return options;
}

PellamUpdater::PellamUpdater(platform::SettingsStore& settings, Options options)
    : settings_(settings), options_(std::move(options)),
      controller_(settings, {options_.currentVersion, options_.timeout, options_.network}) {
    schedule_.setSingleShot(true);
    QObject::connect(&schedule_, &QTimer::timeout, &schedule_, [this] { tick(); });
}

PellamUpdater::~PellamUpdater() = default;

void PellamUpdater::checkForUpdates() {
    ensureWindow().showChecking();
    controller_.check([this](const UpdateOutcome& outcome) {
        checked(outcome);
        ensureWindow().showOutcome(outcome);
    });
}

void PellamUpdater::start() {
    if (started_) {
        return;
    }
    if (!options_.installed || !options_.installed()) {
        Log::info("no automatic update checks: not an installed copy");
        return;
    }
    started_ = true;
    schedule_.start(options_.startDelay);
}

void PellamUpdater::tick() {
    const double now = options_.clock().unix();
    const auto last = settings_.number(std::string(lastCheckKey));
    // A last check in the future means the clock was wrong then; it must not hold checks off.
    const bool due = !last || *last > now || now - *last >= checkInterval;
    if (due) {
        checkAutomatically();
    }
    const double untilDue = due ? checkInterval : checkInterval - (now - *last);
    const auto wait = std::chrono::milliseconds(static_cast<std::int64_t>(untilDue * 1000));
    schedule_.start(std::min(wait, options_.recheck));
}

void PellamUpdater::checkAutomatically() {
    controller_.check([this](const UpdateOutcome& outcome) {
        checked(outcome);
        if (outcome.available()) {
            ensureWindow().showOutcome(outcome);
        } else if (const auto* failure = outcome.failure()) {
            Log::error("update check failed: " + failure->message);
        } else {
            Log::info("update check: up to date");
        }
    });
}

void PellamUpdater::checked(const UpdateOutcome&) {
    settings_.set(std::string(lastCheckKey), options_.clock().unix());
}

UpdateWindow& PellamUpdater::ensureWindow() {
    if (!window_) {
        window_ = std::make_unique<UpdateWindow>(options_.currentVersion, options_.openUrl);
    }
    return *window_;
}

} // namespace pellam
