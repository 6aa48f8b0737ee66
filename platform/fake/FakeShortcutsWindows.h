#pragma once

#include "platform/ShippedShortcuts.h"

#include <map>
#include <mutex>

namespace pellam::platform {

// Shortcuts windows given per process. Records how often it was read and the languages last asked for;
// safe to read from several threads.
class FakeShortcutsWindows : public ShippedShortcuts {
public:
    std::vector<Group> read(std::int32_t pid, const std::vector<std::string>& languages) override;

    void set(std::int32_t pid, std::vector<Group> groups);
    int reads() const;
    std::vector<std::string> lastLanguages() const;

private:
    mutable std::mutex mutex_;
    std::map<std::int32_t, std::vector<Group>> windows_;
    int reads_ = 0;
    std::vector<std::string> lastLanguages_;
};

} // namespace pellam::platform
