#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "AtspiReply.h"

namespace pellam::platform {

// The menu items last selected (GTK) or focused (Qt), one entry per selection, most recent last, with where
// they were on screen. A click is matched against the selections that were on at its release, so a hit test
// that runs late, behind a slow application, still finds the item the click picked; and each selection
// answers one click at most, so the second click of a double click, or a click where a closed menu was,
// finds nothing. Safe to use from several threads.
class AtspiSelectionHistory {
public:
    using Clock = std::chrono::steady_clock;
    struct Item {
        std::string busName;
        std::string path;
        atspi::Extents extents; // none until placed
        Clock::time_point selectedAt;
        std::optional<Clock::time_point> deselectedAt;
        bool claimed = false;     // a release was attributed to it
        std::uint64_t serial = 0; // tells selections of the same item apart
    };

    // A menu closes (and deselects its item) as the click that picked the item ends; for a look without a
    // release the item still answers for this long after that.
    static constexpr std::chrono::milliseconds afterDeselect{1000};
    // A release is stamped when the program's main thread reads it, which may be this much after the
    // application saw it and closed the menu: a selection that ended this long before the stamp may still
    // have been under the release.
    static constexpr std::chrono::milliseconds lateRelease{500};
    // A selection is noted when its signal reaches the listener, which may be this much after a release
    // that followed it (a quick drag that ends on the item it just entered).
    static constexpr std::chrono::milliseconds lateSelection{250};
    // An application busy with something else handles the pointer's moves and the click only when it is
    // free again, and says what it selected only then: a selection noted up to this long after a release
    // may still be the one the release ended.
    static constexpr std::chrono::seconds busyApplication{3};
    // Hovering a menu selects item after item; a hit test queued behind a slow application still has to
    // find the selection its click ended on.
    static constexpr std::size_t remembered = 256;

    // Selected anew at `at` (when the toolkit said so): it becomes the most recent.
    void selected(const std::string& busName, const std::string& path, Clock::time_point at);
    void deselected(const std::string& busName, const std::string& path, Clock::time_point at);
    // Where the item's latest selection is on screen.
    void placed(const std::string& busName, const std::string& path, atspi::Extents extents);
    // The selections on now or ended at most afterDeselect before `now`, most recent first.
    std::vector<Item> recent(Clock::time_point now) const;
    // The selections that may have been under a release stamped `releasedAt`: not ended more than `late`
    // before it, not begun more than busyApplication after it, and not claimed by another release. Those
    // begun by the release (lateSelection allowed) come first, most recent first: the one the release ended
    // is the last the item was given before it. Then those noted later, oldest first: an application that
    // was busy as the click came reports the selection it ended first.
    std::vector<Item> atRelease(Clock::time_point releasedAt, Clock::duration late = lateRelease) const;
    // Attributes the release stamped `releasedAt` to the selection: false when another release took it
    // first. The item's other selections begun by that release go with it, those noted later too: Qt
    // focuses an item anew as it is pressed, so one click spans two selections, and the second may be
    // noted only after the click was resolved.
    bool claim(const Item& item, Clock::time_point releasedAt);

private:
    using Key = std::pair<std::string, std::string>;

    // The item's latest selection; the caller holds the mutex.
    Item* latest(const std::string& busName, const std::string& path);
    // Whether a release was attributed to the selection, or the selection began by the latest release
    // attributed to its item (lateSelection allowed); the caller holds the mutex.
    bool taken(const Item& item) const;

    mutable std::mutex mutex_;
    std::deque<Item> items_;
    std::uint64_t nextSerial_ = 0;
    // The latest release attributed to each item.
    std::map<Key, Clock::time_point> lastClaimed_;
    // When each item was last deselected. The listener learns that a selection is a menu item's only once
    // the application answers, which may be after the item was left again.
    std::map<Key, Clock::time_point> lastDeselected_;
};

} // namespace pellam::platform
