#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Workspace.h"

struct xcb_connection_t;

namespace pellam::platform {

// One connection to the X server with the atoms of the window manager's hints (EWMH) looked up. Replies
// that fail (a window that is gone) and a broken connection read as absent values, never as errors.
class EwmhConnection {
public:
    struct ClientWindow {
        std::uint32_t window = 0;
        std::int32_t pid = 0;      // 0 when the window does not say
        std::string instance;      // WM_CLASS, first part
        std::string windowClass;   // WM_CLASS, second part
        std::string applicationID; // _GTK_APPLICATION_ID: GTK's application id, its desktop id too
        std::string desktopFile;   // _KDE_NET_WM_DESKTOP_FILE: the desktop id Qt and KDE programs give
        bool normal = false;       // a normal window (not a dock, menu, dialog...)
        bool mapped = false;
    };

    // Absent when the display cannot be opened. displayName empty: the DISPLAY of the environment.
    static std::unique_ptr<EwmhConnection> open(const std::string& displayName);
    ~EwmhConnection();
    EwmhConnection(const EwmhConnection&) = delete;
    EwmhConnection& operator=(const EwmhConnection&) = delete;

    bool broken() const;
    int fileDescriptor() const;
    std::uint32_t root() const { return root_; }
    std::uint32_t activeWindowAtom() const { return activeWindow_; }

    std::optional<std::uint32_t> activeWindow();
    std::optional<std::int32_t> pid(std::uint32_t window);
    // The window's place on the root window with its decorations (_NET_FRAME_EXTENTS, where the window
    // manager sets them); absent when the window is gone or has no size.
    std::optional<WindowFrame> frame(std::uint32_t window);
    // The managed windows, oldest first, with what is known of each.
    std::vector<ClientWindow> clientWindows();
    // Asks for property changes of the root window to arrive as events.
    void watchRoot();

    xcb_connection_t* raw() const { return connection_.get(); }

private:
    struct Disconnect {
        void operator()(xcb_connection_t* connection) const;
    };

    EwmhConnection() = default;
    std::vector<std::uint32_t> cardinals(std::uint32_t window, std::uint32_t property, std::uint32_t type);

    std::unique_ptr<xcb_connection_t, Disconnect> connection_;
    std::uint32_t root_ = 0;
    std::uint32_t activeWindow_ = 0;
    std::uint32_t wmPid_ = 0;
    std::uint32_t clientList_ = 0;
    std::uint32_t windowType_ = 0;
    std::uint32_t windowTypeNormal_ = 0;
    std::uint32_t gtkApplicationID_ = 0;
    std::uint32_t kdeDesktopFile_ = 0;
    std::uint32_t frameExtents_ = 0;
};

} // namespace pellam::platform
