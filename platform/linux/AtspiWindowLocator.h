#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

struct _XDisplay;

namespace pellam::platform {

// The X server side of the accessibility backend: whether XInput2 is there, and which application's
// top-level window lies under a screen point.
class AtspiWindowLocator {
public:
    AtspiWindowLocator();
    ~AtspiWindowLocator();
    AtspiWindowLocator(const AtspiWindowLocator&) = delete;
    AtspiWindowLocator& operator=(const AtspiWindowLocator&) = delete;

    bool hasXInput2();
    // The pid of the topmost managed window holding the point (global, top-left origin).
    std::optional<std::int32_t> pidAt(double x, double y);

private:
    struct DisplayCloser {
        void operator()(_XDisplay* display) const;
    };
    _XDisplay* display(); // opened on first use, under mutex_

    std::mutex mutex_; // Xlib calls on one display must not overlap
    std::unique_ptr<_XDisplay, DisplayCloser> display_;
};

} // namespace pellam::platform
