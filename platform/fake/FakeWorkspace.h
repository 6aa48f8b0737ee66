#pragma once

#include "platform/Workspace.h"

#include <map>
#include <memory>

namespace pellam::platform {

// Scripted running applications. activate() brings one to the front and calls the live observers at
// once, on the caller's thread.
class FakeWorkspace : public Workspace {
public:
    FakeWorkspace();
    ~FakeWorkspace() override;

    std::optional<RunningApplication> frontmostApplication() override;
    std::vector<RunningApplication> runningApplications() override { return apps_; }
    std::optional<RunningApplication> application(std::int32_t pid) override;
    std::optional<WindowFrame> frontmostWindowFrame() override { return frontmostWindowFrame_; }
    std::unique_ptr<Observation> observeActivations(ActivationHandler handler) override;

    // Adds the application, or replaces the one with its pid.
    void launch(const RunningApplication& app);
    // Removes it; the frontmost becomes none if it was in front.
    void terminate(std::int32_t pid);
    // Sets the frontmost application (0: none) and announces it, unless it already was in front. True
    // when an application with that pid is running.
    bool activate(std::int32_t pid) override;
    // Nothing known in front, as when a Wayland session's window in front belongs to a program off the
    // accessibility bus: announces 0.
    void loseFront();
    // No application's window in front, as when the user clicks the desktop's background: announces
    // desktopInFront.
    void showDesktop();
    std::size_t observerCount() const;
    // What frontmostWindowFrame() answers, whichever application is in front.
    void setFrontmostWindowFrame(std::optional<WindowFrame> frame) { frontmostWindowFrame_ = frame; }

private:
    struct Observers;
    void announce(std::int32_t pid);

    std::vector<RunningApplication> apps_;
    std::int32_t frontmost_ = 0;
    std::optional<WindowFrame> frontmostWindowFrame_;
    std::shared_ptr<Observers> observers_;
};

} // namespace pellam::platform
