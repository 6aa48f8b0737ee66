#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "AtspiKeyBinding.h"
#include "AtspiMenuRead.h"
#include "AtspiMenuSnapshot.h"
#include "platform/Accessibility.h"

namespace pellam::platform {

// What one createApplication (or one hit test) learned about an application: its bus name, found on
// first use, and its menu bar read in bulk on first use (a read the application was too slow for is
// kept, to go on with when asked again). Shared by every handle reached from it, so a new
// createApplication starts afresh and nothing read earlier goes stale across reads.
struct AtspiApplicationState {
    explicit AtspiApplicationState(std::int32_t pid) : pid(pid) {}
    const std::int32_t pid;
    std::mutex mutex;
    std::optional<std::string> busName;
    std::optional<AtspiKeyBinding::Form> keyForm;
    std::unique_ptr<AtspiMenuRead> read;
    std::shared_ptr<const AtspiMenuSnapshot> snapshot;
    // When requests through any of its handles end, by AtspiCalls::nowUsec's clock.
    std::atomic<std::uint64_t> deadlineUsec{AtspiCalls::noDeadline};
};

// The backend's element reference.
class AtspiElement final : public AXElementRef {
public:
    enum class Kind {
        systemWide,
        application,
        node,       // an accessible of the application, by object path
        menu,       // the menu level added under a menu's accessible (same path)
        systemMenu, // the placeholder at index 0 of a menu bar
    };

    AtspiElement(Kind kind, std::shared_ptr<AtspiApplicationState> app, std::string path = {})
        : kind(kind), app(std::move(app)), path(std::move(path)) {}

    const Kind kind;
    const std::shared_ptr<AtspiApplicationState> app; // null for the system-wide element
    const std::string path;
    std::atomic<float> timeout{6.0f};
};

} // namespace pellam::platform
