#include "AtspiSelectionHistory.h"

#include <algorithm>

namespace pellam::platform {

std::deque<AtspiSelectionHistory::Item>::iterator AtspiSelectionHistory::find(const std::string& busName,
                                                                              const std::string& path) {
    return std::find_if(items_.begin(), items_.end(),
                        [&](const Item& i) { return i.busName == busName && i.path == path; });
}

void AtspiSelectionHistory::selected(const std::string& busName, const std::string& path) {
    std::lock_guard lock(mutex_);
    Item item{busName, path, {}, std::nullopt};
    if (const auto known = find(busName, path); known != items_.end()) {
        // Selected again (Qt focuses an item anew as it is clicked): it keeps its place on screen until that
        // is read again, so a click made meanwhile still finds it.
        item.extents = known->extents;
        items_.erase(known);
    }
    items_.push_back(std::move(item));
    if (items_.size() > remembered)
        items_.pop_front();
}

void AtspiSelectionHistory::deselected(const std::string& busName, const std::string& path,
                                       Clock::time_point at) {
    std::lock_guard lock(mutex_);
    if (const auto item = find(busName, path); item != items_.end())
        item->deselectedAt = at;
}

void AtspiSelectionHistory::placed(const std::string& busName, const std::string& path,
                                   atspi::Extents extents) {
    std::lock_guard lock(mutex_);
    if (const auto item = find(busName, path); item != items_.end())
        item->extents = extents;
}

std::vector<AtspiSelectionHistory::Item> AtspiSelectionHistory::recent(Clock::time_point now) const {
    std::vector<Item> out;
    std::lock_guard lock(mutex_);
    for (auto item = items_.rbegin(); item != items_.rend(); ++item) {
        if (!item->deselectedAt || now - *item->deselectedAt <= afterDeselect)
            out.push_back(*item);
    }
    return out;
}

} // namespace pellam::platform
