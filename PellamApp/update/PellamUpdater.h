#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <QTimer>

#include "Date.h"
#include "platform/SettingsStore.h"
#include "update/UpdateController.h"
#include "update/UpdateWindow.h"

class QNetworkAccessManager;

namespace pellam {

// Update checks: on request, with the outcome in a small window, and by itself at most once a week in an
// installed copy. The application keeps one for the life of the process.
class PellamUpdater {
public:
    // When the last check ended, in seconds since the Unix epoch; kept across restarts.
    static constexpr std::string_view lastCheckKey = "lastUpdateCheck";
    static constexpr double checkInterval = 604'800; // a week

    struct Options {
        std::string currentVersion;
        Clock clock = [] { return Date::now(); };
        // Automatic checks only in an installed copy.
        std::function<bool()> installed = [] { return false; };
        std::chrono::milliseconds timeout{10'000};
        // The first automatic check waits a little after launch, so the network can come up with the session.
        std::chrono::milliseconds startDelay{60'000};
        // How often the schedule looks at the clock: timers stop while the computer sleeps, the clock does
        // not.
        std::chrono::milliseconds recheck{3'600'000};
        QNetworkAccessManager* network = nullptr;
        UpdateWindow::OpenUrl openUrl;
    };

    // Options with the real clock, install test and browser.
    static Options defaults(std::string currentVersion);

    PellamUpdater(platform::SettingsStore& settings, Options options);
    ~PellamUpdater();
    PellamUpdater(const PellamUpdater&) = delete;
    PellamUpdater& operator=(const PellamUpdater&) = delete;

    // The check the user asked for: the window shows that it is checking, then what it found.
    void checkForUpdates();
    // Starts the weekly schedule, in an installed copy only. Automatic checks show the window only when a
    // newer version exists; failures go to the log.
    void start();
    bool started() const { return started_; }

    // Absent until a check has something to show.
    UpdateWindow* window() const { return window_.get(); }
    const UpdateController& controller() const { return controller_; }

private:
    void tick();
    void checkAutomatically();
    void checked(const UpdateOutcome& outcome);
    UpdateWindow& ensureWindow();

    platform::SettingsStore& settings_;
    Options options_;
    UpdateController controller_;
    std::unique_ptr<UpdateWindow> window_;
    QTimer schedule_;
    bool started_ = false;
};

} // namespace pellam
