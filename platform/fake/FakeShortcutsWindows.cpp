#include "FakeShortcutsWindows.h"

namespace pellam::platform {

std::vector<ShippedShortcuts::Group> FakeShortcutsWindows::read(std::int32_t pid,
                                                                const std::vector<std::string>& languages) {
    std::lock_guard lock(mutex_);
    ++reads_;
    lastLanguages_ = languages;
    const auto found = windows_.find(pid);
    return found == windows_.end() ? std::vector<Group>{} : found->second;
}

void FakeShortcutsWindows::set(std::int32_t pid, std::vector<Group> groups) {
    std::lock_guard lock(mutex_);
    windows_[pid] = std::move(groups);
}

int FakeShortcutsWindows::reads() const {
    std::lock_guard lock(mutex_);
    return reads_;
}

std::vector<std::string> FakeShortcutsWindows::lastLanguages() const {
    std::lock_guard lock(mutex_);
    return lastLanguages_;
}

} // namespace pellam::platform
