#include "AtspiSelectionHistory.h"

#include <algorithm>

namespace pellam::platform {

namespace {
// Deselections are signalled for every kind of element, not only menu items.
constexpr std::size_t rememberedDeselections = 1024;
constexpr std::size_t rememberedClaims = 1024;
} // namespace

AtspiSelectionHistory::Item* AtspiSelectionHistory::latest(const std::string& busName,
                                                           const std::string& path) {
    const auto item = std::find_if(items_.rbegin(), items_.rend(),
                                   [&](const Item& i) { return i.busName == busName && i.path == path; });
    return item != items_.rend() ? &*item : nullptr;
}

bool AtspiSelectionHistory::taken(const Item& item) const {
    if (item.claimed)
        return true;
    const auto claimed = lastClaimed_.find({item.busName, item.path});
    return claimed != lastClaimed_.end() && item.selectedAt <= claimed->second + lateSelection;
}

void AtspiSelectionHistory::selected(const std::string& busName, const std::string& path,
                                     Clock::time_point at) {
    std::lock_guard lock(mutex_);
    Item item{busName, path, {}, at, std::nullopt, false, nextSerial_++};
    if (const Item* known = latest(busName, path)) {
        // Selected again (Qt focuses an item anew as it is clicked): it keeps its place on screen until that
        // is read again, so a click made meanwhile still finds it.
        item.extents = known->extents;
    }
    if (const auto left = lastDeselected_.find({busName, path});
        left != lastDeselected_.end() && left->second > at)
        item.deselectedAt = left->second;
    items_.push_back(std::move(item));
    if (items_.size() > remembered)
        items_.pop_front();
}

void AtspiSelectionHistory::deselected(const std::string& busName, const std::string& path,
                                       Clock::time_point at) {
    std::lock_guard lock(mutex_);
    if (lastDeselected_.size() >= rememberedDeselections)
        lastDeselected_.clear();
    lastDeselected_[{busName, path}] = at;
    if (Item* item = latest(busName, path); item && !item->deselectedAt)
        item->deselectedAt = at;
}

void AtspiSelectionHistory::placed(const std::string& busName, const std::string& path,
                                   atspi::Extents extents) {
    std::lock_guard lock(mutex_);
    if (Item* item = latest(busName, path))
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

std::vector<AtspiSelectionHistory::Item> AtspiSelectionHistory::atRelease(Clock::time_point releasedAt,
                                                                          Clock::duration late) const {
    std::vector<Item> before;
    std::vector<Item> after;
    std::lock_guard lock(mutex_);
    for (auto item = items_.rbegin(); item != items_.rend(); ++item) {
        if (taken(*item) || item->selectedAt > releasedAt + busyApplication)
            continue;
        if (item->deselectedAt && *item->deselectedAt < releasedAt - late)
            continue;
        (item->selectedAt <= releasedAt + lateSelection ? before : after).push_back(*item);
    }
    before.insert(before.end(), after.rbegin(), after.rend());
    return before;
}

bool AtspiSelectionHistory::claim(const Item& claimed, Clock::time_point releasedAt) {
    std::lock_guard lock(mutex_);
    const auto it =
        std::find_if(items_.begin(), items_.end(), [&](const Item& i) { return i.serial == claimed.serial; });
    if (it != items_.end() && taken(*it))
        return false;
    for (Item& item : items_) {
        if (item.busName == claimed.busName && item.path == claimed.path && item.serial <= claimed.serial)
            item.claimed = true;
    }
    if (lastClaimed_.size() >= rememberedClaims)
        lastClaimed_.clear();
    auto& last = lastClaimed_[{claimed.busName, claimed.path}];
    last = std::max(last, releasedAt);
    return true;
}

} // namespace pellam::platform
