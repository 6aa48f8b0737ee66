#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include <QTimer>

#include "AppActions.h"
#include "IndexCache.h"
#include "MenuCommand.h"
#include "PlatformServices.h"
#include "UsageStore.h"
#include "trigger/EventTap.h"
#include "trigger/HoldDetector.h"
#include "welcome/WelcomeView.h"

namespace pellam {

class ClickResolver;
class CoachEngine;
class MenuBarController;
class NudgeController;
class PellamUpdater;
class PanelWindow;
class ScrapeService;
class SheetController;

// The composition root of the tray application: owns every long-lived object, wires them together,
// starts global input (or waits for accessibility access and the input devices), saves the usage log a few
// seconds after each change, every minute and at exit.
class AppDelegate : public AppActions {
    Q_OBJECT

public:
    // How long a pick or a learned shortcut waits for the next before the usage log is written.
    static constexpr std::chrono::milliseconds saveDelay{2000};

    struct Options {
        std::filesystem::path usage;
        std::filesystem::path indexCache;
        std::string bundleID = "org.pellam.Pellam";
        // The languages of titles read from applications' shortcuts windows, as gettext names them.
        std::vector<std::string> titleLanguages;
    };

    AppDelegate(PlatformServices platform, Options options, QObject* parent = nullptr);
    ~AppDelegate() override;

    void applicationDidFinishLaunching();
    void applicationWillTerminate();

    void requestAccess() override;
    void refreshIndex() override;
    void quit() override;
    void showSettings() override;
    void checkForUpdates() override;
    void showDesktopShortcuts() override;

    // Polls every second until access is there and global input runs; a trusted tick whose input still
    // fails stops it, unless the devices are withheld, which the system may lift at any moment.
    void startTrustPolling();
    // The window that greets a start without access; closed by the trust poll once access arrives.
    void showWelcome();

    // The coach: a command picked by mouse, and a key pressed anywhere.
    void commandRun(const MenuCommand& command, double elapsed);
    void keyPressed(std::int64_t keyCode, std::uint64_t flags);

    UsageStore& store() { return store_; }
    EventTap& tap() { return tap_; }
    HoldDetector& hold() { return hold_; }
    IndexCache& cache();
    ScrapeService& scraper();
    SheetController& sheet();
    MenuBarController* menuBar() const { return menuBar_.get(); }
    CoachEngine& coach();
    ClickResolver& clicks();
    NudgeController& nudge() { return *nudge_; }
    // Made on first use: by the user's check, or by the weekly schedule started at launch.
    PellamUpdater& updater();
    // The commands that got a teaching toast since launch (application, U+0001, command key).
    const std::set<std::string>& nudged() const { return nudged_; }
    bool trustPolling() const { return trustPoll_ != nullptr; }
    bool savePending() const { return pendingSave_.isActive(); }
    // Built on first use and kept; the welcome window is forgotten once access arrives.
    PanelWindow* settingsWindow() const { return settingsWindow_.get(); }
    PanelWindow* welcomeWindow() const { return welcomeWindow_.get(); }

private:
    void trustTick();
    // The desktop's sheet from the tray stays until Escape or a press of a pointer button.
    void desktopSheetInput(const EventTap::Signal& signal);
    WelcomeView::Missing missingAccess() const;
    // Writes the usage log within saveDelay; changes meanwhile ride along.
    void saveSoon();

    PlatformServices platform_;
    Options options_;
    UsageStore store_;
    EventTap tap_;
    HoldDetector hold_;
    std::unique_ptr<IndexCache> cache_;
    std::unique_ptr<ScrapeService> scraper_;
    std::unique_ptr<SheetController> sheet_;
    std::unique_ptr<MenuBarController> menuBar_;
    std::unique_ptr<CoachEngine> coach_;
    std::unique_ptr<ClickResolver> clicks_;
    std::unique_ptr<NudgeController> nudge_;
    std::set<std::string> nudged_;
    bool desktopSheetShown_ = false;
    std::unique_ptr<QTimer> trustPoll_;
    std::unique_ptr<QTimer> saveTimer_;
    QTimer pendingSave_;
    // Last, so the windows go before the objects they show.
    std::unique_ptr<PanelWindow> settingsWindow_;
    std::unique_ptr<PanelWindow> welcomeWindow_;
    std::unique_ptr<PellamUpdater> updater_;
};

} // namespace pellam
