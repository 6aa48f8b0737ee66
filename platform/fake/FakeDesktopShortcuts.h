#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/DesktopShortcuts.h"

namespace pellam::platform {

// A desktop's bindings as the test sets them, with the content version it sets. Records how often it was
// read; safe to use from several threads.
class FakeDesktopShortcuts : public DesktopShortcuts {
public:
    std::optional<Bindings> read(const std::vector<std::string>& languages) override;
    std::string contentVersion() override;
    std::vector<std::filesystem::path> sources() override;

    // The bindings read gives from now on, and a new content version.
    void set(std::optional<Bindings> bindings, std::string version);
    void setSources(std::vector<std::filesystem::path> sources);
    int reads() const;
    std::vector<std::string> lastLanguages() const;

private:
    mutable std::mutex mutex_;
    std::optional<Bindings> bindings_;
    std::string version_;
    std::vector<std::filesystem::path> sources_;
    int reads_ = 0;
    std::vector<std::string> lastLanguages_;
};

} // namespace pellam::platform
