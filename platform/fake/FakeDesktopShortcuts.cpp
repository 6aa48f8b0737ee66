#include "FakeDesktopShortcuts.h"

#include <utility>

namespace pellam::platform {

std::optional<DesktopShortcuts::Bindings>
FakeDesktopShortcuts::read(const std::vector<std::string>& languages) {
    std::lock_guard lock(mutex_);
    ++reads_;
    lastLanguages_ = languages;
    return bindings_;
}

std::string FakeDesktopShortcuts::contentVersion() {
    std::lock_guard lock(mutex_);
    return version_;
}

std::vector<std::filesystem::path> FakeDesktopShortcuts::sources() {
    std::lock_guard lock(mutex_);
    return sources_;
}

void FakeDesktopShortcuts::set(std::optional<Bindings> bindings, std::string version) {
    std::lock_guard lock(mutex_);
    bindings_ = std::move(bindings);
    version_ = std::move(version);
}

void FakeDesktopShortcuts::setSources(std::vector<std::filesystem::path> sources) {
    std::lock_guard lock(mutex_);
    sources_ = std::move(sources);
}

int FakeDesktopShortcuts::reads() const {
    std::lock_guard lock(mutex_);
    return reads_;
}

std::vector<std::string> FakeDesktopShortcuts::lastLanguages() const {
    std::lock_guard lock(mutex_);
    return lastLanguages_;
}

} // namespace pellam::platform
