#pragma once

#include "platform/Workspace.h"

#include "AtspiConnectionPool.h"
#include "DesktopEntries.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

struct sd_bus;
struct sd_bus_message;

namespace pellam::platform {

class EwmhConnection;

// The running applications and the one in front, from the accessibility bus, for sessions where the
// window system does not say (Wayland). Toolkits signal window:activate and window:deactivate from the
// frame that gains or loses focus; the bus daemon names the sender's process. An application is a
// process registered on the bus with a top-level window; it is described from its desktop entry as
// EwmhWorkspace describes it, with the application's accessible name (the toolkit's program name) in place
// of the window's class and desktop id.
//
// A thread of its own listens on its own connection from construction on. When it connects, and whenever
// nothing has been in front for a moment, it asks the frames which one is active, so that the application
// in front is known before anything changes and a signal missed or sent out of turn does not last.
//
// A window in front that sends no signal (its program is not on the bus) is told by XWayland where it is
// an X11 window: the window manager names it in _NET_ACTIVE_WINDOW on XWayland's root, which the listener
// watches. Where neither says, nobody is known to be in front, and the observers hear 0.
class AtspiWorkspace : public Workspace {
public:
    explicit AtspiWorkspace(DesktopEntries entries = DesktopEntries());
    ~AtspiWorkspace() override;
    AtspiWorkspace(const AtspiWorkspace&) = delete;
    AtspiWorkspace& operator=(const AtspiWorkspace&) = delete;

    // The sender of the last window:activate whose frame, asked right after, says it is active (Qt also
    // sends Activate, then Deactivate, from a frame that loses focus). Once that frame is deactivated with
    // nothing activated since (focus went to the desktop), or its application leaves the bus, there is
    // none, as with an X11 window manager that clears _NET_ACTIVE_WINDOW; unless XWayland's active window
    // names a process, which is then in front until either side says otherwise.
    std::optional<RunningApplication> frontmostApplication() override;
    std::vector<RunningApplication> runningApplications() override;
    std::optional<RunningApplication> application(std::int32_t pid) override;
    // A Wayland client is not told where other windows are: always absent.
    std::optional<WindowFrame> frontmostWindowFrame() override { return std::nullopt; }
    // A Wayland client has no way to raise another application's window: always false.
    bool activate(std::int32_t pid) override;
    // Needs an event loop on the registering thread. Null when the accessibility bus cannot be reached.
    // Focus going where nobody can tell is announced as 0; the application that had it coming back is
    // announced again.
    std::unique_ptr<Observation> observeActivations(ActivationHandler handler) override;

    // True while the listener is subscribed on the accessibility bus.
    bool listening() const { return listening_; }

private:
    struct Subscriber;
    class SubscriberObservation;
    struct Front {
        std::string busName; // empty for a window XWayland named
        std::string path;
        std::int32_t pid = 0;
    };
    // What the bus tells of one process's applications.
    struct Registered {
        std::vector<std::string> names; // the accessible names of its applications
        bool hasWindow = false;
        bool regular = false;
    };

    // Processes with applications on the bus, in the registry's order; only `pid`'s when given.
    std::optional<std::vector<std::pair<std::int32_t, Registered>>> survey(std::optional<std::int32_t> pid);
    RunningApplication describe(std::int32_t pid, const Registered& registered);
    // Waits, for a bounded time, until the listener's first attempt to connect is over.
    void awaitSettled();

    // The listener thread and what it alone touches.
    void run();
    bool sleep(int maxMs);
    std::optional<std::int32_t> pidOf(const std::string& busName);
    // Asks every application for its active frame, once the listener is subscribed.
    void lookForActiveFrame();
    void activated(const std::string& busName, const std::string& path);
    struct Confirmation;
    static int onConfirmation(sd_bus_message* reply, void* userdata, void* error);
    // Puts the frame in front unless a newer activation was confirmed already.
    void confirm(const Front& front, std::uint64_t activation);
    void deactivated(const std::string& busName, const std::string& path);
    void left(const std::string& busName);
    // Once the frame in front is gone: XWayland's active window, else nobody known.
    void fallBack();
    // The process of XWayland's active window; 0 when there is none or no XWayland.
    std::int32_t xwaylandFront();
    // Takes in changes of XWayland's active window.
    void readXWayland();
    void setFront(std::optional<Front> front);
    // Tells the subscribers that did not hear of it last. Caller holds mutex_.
    void announce(std::int32_t pid);
    static int onWindowSignal(sd_bus_message* m, void* userdata, void* error);
    static int onNameOwnerChanged(sd_bus_message* m, void* userdata, void* error);

    DesktopEntries entries_;
    std::mutex entriesMutex_;
    std::unique_ptr<EwmhConnection> xwaylandWindows_; // under entriesMutex_: describes X11 programs
    AtspiConnectionPool pool_;

    mutable std::mutex mutex_;
    std::condition_variable settledChanged_;
    bool settled_ = false; // the listener's first attempt is over, connected or not
    std::optional<Front> front_;
    std::vector<std::shared_ptr<Subscriber>> subscribers_;

    std::unordered_map<std::string, std::int32_t> pids_; // listener thread only
    std::uint64_t activations_ = 0;                      // listener thread only: Activate signals seen
    std::uint64_t confirmed_ = 0;                        // listener thread only: the newest one confirmed
    // Listener thread only: when to ask the frames, should nothing be in front by then. Qt says a frame
    // that lost focus is active for a moment, and sends Activate and Deactivate for it only later; the
    // frame that took focus signalled before that.
    std::chrono::steady_clock::time_point lookAgainAt_ = std::chrono::steady_clock::time_point::max();
    std::atomic<bool> stop_ = false;
    std::atomic<bool> listening_ = false;
    sd_bus* bus_ = nullptr;                    // listener thread only
    std::unique_ptr<EwmhConnection> xwayland_; // listener thread only: watches XWayland's root
    int wake_ = -1; // an eventfd the destructor signals, so the thread never polls to notice a stop
    std::thread thread_;
};

} // namespace pellam::platform
