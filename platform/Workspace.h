#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellam::platform {

struct RunningApplication {
    bool operator==(const RunningApplication&) const = default;

    std::int32_t pid = 0;
    std::string bundleID;      // the desktop entry id, else the window class
    std::string name;          // localised name, else the bundle identifier
    std::string icon;          // an icon name or file path; empty when there is none
    std::string bundleVersion; // changes when the program is upgraded; empty when unknown
    bool regular = false;      // has a normal window on screen
    bool desktopShell = false; // the desktop's own shell: its overview, panels or background
};

// A window's place on screen, in device pixels, with the origin at the top left of the whole desktop.
struct WindowFrame {
    bool operator==(const WindowFrame&) const = default;

    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// Running applications and which one is in front.
class Workspace {
public:
    // Keeps an activation observer registered while it lives.
    class Observation {
    public:
        virtual ~Observation() = default;
    };
    using ActivationHandler = std::function<void(std::int32_t pid)>;
    // Given to the handler in place of a pid when no application's window is in front: the desktop
    // itself is (its background, or no window at all).
    static constexpr std::int32_t desktopInFront = -1;

    virtual ~Workspace() = default;

    virtual std::optional<RunningApplication> frontmostApplication() = 0;
    virtual std::vector<RunningApplication> runningApplications() = 0;
    virtual std::optional<RunningApplication> application(std::int32_t pid) = 0;
    // The frame of the window in front, with what the window manager draws around it; absent where the
    // window system does not say where it is.
    virtual std::optional<WindowFrame> frontmostWindowFrame() = 0;
    // Asks the window manager to bring the application's front window forward; false when it has no
    // window to show. The change itself arrives later, like any other activation.
    virtual bool activate(std::int32_t pid) = 0;
    // Calls the handler, on the thread that registered it, whenever another application comes to the front,
    // with desktopInFront when none does, and with 0 when the session can no longer tell which one is in
    // front (a Wayland session whose window in front belongs to a program the workspace cannot see).
    virtual std::unique_ptr<Observation> observeActivations(ActivationHandler handler) = 0;
};

} // namespace pellam::platform
