#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "ScreenScale.h"

struct _XDisplay;

namespace pellam::platform {

// The X server side of the accessibility backend: whether XInput2 is there, which application's top-level
// window lies under a screen point, and where an application's windows are. Device pixels throughout.
class AtspiWindowLocator {
public:
    AtspiWindowLocator();
    ~AtspiWindowLocator();
    AtspiWindowLocator(const AtspiWindowLocator&) = delete;
    AtspiWindowLocator& operator=(const AtspiWindowLocator&) = delete;

    bool hasXInput2();
    // The pid of the topmost managed window holding the point (global, top-left origin).
    std::optional<std::int32_t> pidAt(double x, double y);
    // The rectangles of the process's viewable managed windows (global, top-left origin).
    std::vector<ScreenScale::Rect> windowsOf(std::int32_t pid);

private:
    struct DisplayCloser {
        void operator()(_XDisplay* display) const;
    };
    struct Client {
        unsigned long window = 0;
        ScreenScale::Rect rect;
    };
    _XDisplay* display(); // opened on first use, under mutex_
    // The viewable managed windows, topmost first; under mutex_.
    std::vector<Client> clients(_XDisplay* dpy);

    std::mutex mutex_; // Xlib calls on one display must not overlap
    std::unique_ptr<_XDisplay, DisplayCloser> display_;
};

} // namespace pellam::platform
