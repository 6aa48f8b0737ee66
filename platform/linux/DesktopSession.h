#pragma once

#include <cstdlib>
#include <functional>

namespace pellam::platform {

// Which kind of session the program runs in, as the login manager and the compositor announce it.
class DesktopSession {
public:
    enum class Kind { x11, wayland };

    // XDG_SESSION_TYPE when it names one, else wayland when WAYLAND_DISPLAY is set, else x11.
    static Kind kind(const std::function<const char*(const char*)>& variable = [](const char* name) {
        return std::getenv(name);
    });
};

} // namespace pellam::platform
