#pragma once

#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "AtspiReply.h"

namespace pellam::platform {

// The menu items last selected (GTK) or focused (Qt), most recent last, with where they were on screen.
// Safe to use from several threads.
class AtspiSelectionHistory {
public:
    using Clock = std::chrono::steady_clock;
    struct Item {
        std::string busName;
        std::string path;
        atspi::Extents extents; // none until placed
        std::optional<Clock::time_point> deselectedAt;
    };

    // A menu closes (and deselects its item) as the click that picked the item ends; the item still
    // answers for this long after that.
    static constexpr std::chrono::milliseconds afterDeselect{1000};
    static constexpr std::size_t remembered = 16;

    // Selected anew: it becomes the most recent.
    void selected(const std::string& busName, const std::string& path);
    void deselected(const std::string& busName, const std::string& path, Clock::time_point at);
    void placed(const std::string& busName, const std::string& path, atspi::Extents extents);
    // The items that still answer at `now`, most recently selected first.
    std::vector<Item> recent(Clock::time_point now) const;

private:
    // The item of that application and path (there is at most one); the caller holds the mutex.
    std::deque<Item>::iterator find(const std::string& busName, const std::string& path);

    mutable std::mutex mutex_;
    std::deque<Item> items_;
};

} // namespace pellam::platform
