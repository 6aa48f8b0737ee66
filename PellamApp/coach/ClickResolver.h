#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QObject>

#include "Date.h"
#include "MenuCommand.h"
#include "platform/Accessibility.h"
#include "trigger/EventTap.h"

namespace pellam {

class ScrapeService;

// Watches left-button presses and releases and reports a release that lands on an element named like a
// command of the frontmost application's index, with the time the pick took. The element under the
// pointer is found on the resolver's own worker thread; everything else runs on the thread that created
// the resolver (the main thread).
class ClickResolver {
public:
    // Whether this program is the active application; its own windows' clicks are never attributed.
    using IsActive = std::function<bool()>;

    static constexpr double journeyLimit = 20; // seconds from opening a menu to picking an item
    static constexpr double minimumGap = 0.15; // releases closer than this to the last one taken are ignored
    static constexpr float hitTestTimeout = 0.25f;
    // Releases waiting behind a hit test under way; past this the oldest is dropped.
    static constexpr std::size_t waitingLimit = 64;

    // The worker thread is named bundleID + ".hittest". isActive defaults to Qt's application state.
    ClickResolver(ScrapeService& scraper, platform::Accessibility& accessibility, const std::string& bundleID,
                  IsActive isActive = {});
    // Waits for a hit test under way (bounded by its timeout); no result reaches onCommand afterwards.
    ~ClickResolver();
    ClickResolver(const ClickResolver&) = delete;
    ClickResolver& operator=(const ClickResolver&) = delete;

    // Feeds one signal of the event tap; on the main thread.
    void handle(const EventTap::Signal& signal);

    // Each resolved pick with the seconds it took; on the main thread, at most once per release.
    std::function<void(const MenuCommand&, double)> onCommand;

private:
    struct Release {
        EventTap::Point at;
        Date pressStart;
        Date releasedAt;
        std::int32_t frontmost = 0; // the application in front at the release
    };
    struct Hit {
        std::optional<std::string> role;
        std::optional<std::string> label;
    };
    class Queue;

    void resolve(const Release& release);
    void complete(const Release& release, const Hit& hit);
    double elapsed(const std::optional<std::string>& role, const Release& release) const;

    ScrapeService* scraper_;
    IsActive isActive_;
    std::optional<Date> mouseDownAt_;
    std::optional<Date> menuOpenedAt_;
    Date lastResolution_;
    // Receives the queued completions; destroying it drops those still pending.
    QObject context_;
    std::unique_ptr<Queue> queue_;
};

} // namespace pellam
