#pragma once

#include "platform/Workspace.h"

#include "DesktopEntries.h"

#include <memory>
#include <string>

namespace pellam::platform {

class EwmhConnection;

// The running applications and the one in front, from the window manager's hints on the root window
// (_NET_ACTIVE_WINDOW, _NET_CLIENT_LIST, _NET_CLIENT_LIST_STACKING, _NET_WM_PID, WM_CLASS), the desktop ids
// programs put on their windows (_GTK_APPLICATION_ID, _KDE_NET_WM_DESKTOP_FILE) and the installed desktop
// entries. An application is a process with a managed window; its bundle identifier is the id of its
// desktop entry, else its window class.
class EwmhWorkspace : public Workspace {
public:
    // displayName empty: the DISPLAY of the environment.
    explicit EwmhWorkspace(std::string displayName = {}, DesktopEntries entries = DesktopEntries());
    ~EwmhWorkspace() override;
    EwmhWorkspace(const EwmhWorkspace&) = delete;
    EwmhWorkspace& operator=(const EwmhWorkspace&) = delete;

    std::optional<RunningApplication> frontmostApplication() override;
    std::vector<RunningApplication> runningApplications() override;
    std::optional<RunningApplication> application(std::int32_t pid) override;
    // The active window's place on the root window, grown by the _NET_FRAME_EXTENTS of its decorations.
    std::optional<WindowFrame> frontmostWindowFrame() override;
    // Sends the window manager a _NET_ACTIVE_WINDOW request, as a pager would, for the application's
    // topmost mapped normal window.
    bool activate(std::int32_t pid) override;
    // Needs an event loop on the registering thread. Null when the display cannot be opened.
    std::unique_ptr<Observation> observeActivations(ActivationHandler handler) override;

private:
    EwmhConnection* connection();
    RunningApplication describe(std::int32_t pid, DesktopEntries::Identity identity, bool regular);

    std::string displayName_;
    DesktopEntries entries_;
    std::unique_ptr<EwmhConnection> connection_;
};

} // namespace pellam::platform
