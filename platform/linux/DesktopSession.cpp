#include "DesktopSession.h"

#include <string_view>

namespace pellam::platform {

DesktopSession::Kind DesktopSession::kind(const std::function<const char*(const char*)>& variable) {
    const char* type = variable("XDG_SESSION_TYPE");
    const std::string_view announced = type ? type : "";
    if (announced == "wayland") {
        return Kind::wayland;
    }
    if (announced == "x11") {
        return Kind::x11;
    }
    const char* display = variable("WAYLAND_DISPLAY");
    return display && *display ? Kind::wayland : Kind::x11;
}

} // namespace pellam::platform
