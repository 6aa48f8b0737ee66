#include "platform/linux/AtspiWorkspace.h"
#include "platform/linux/EwmhWorkspace.h"
#include "platform/linux/ProcessInfo.h"
#include "support/CommandOutput.h"
#include "support/EventLoop.h"
#include "support/FixtureProcess.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/WindowGeometry.h"
#include "support/Xdotool.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace pellam::platform {
namespace {

using test::FixtureProcess;
using test::waitUntil;

// The pid of the application in front, 0 for none.
std::int32_t frontPid(Workspace& workspace) {
    const auto front = workspace.frontmostApplication();
    return front ? front->pid : 0;
}

std::optional<RunningApplication> listed(Workspace& workspace, std::int32_t pid) {
    const auto apps = workspace.runningApplications();
    const auto it = std::find_if(apps.begin(), apps.end(), [&](const auto& app) { return app.pid == pid; });
    return it != apps.end() ? std::optional(*it) : std::nullopt;
}

// The GTK and the Qt fixture app, each named by its own class, and the window manager's view of them to
// compare with. Only the Qt app has a desktop entry, with a German name.
class AtspiWorkspaceTest : public testing::Test {
protected:
    void SetUp() override {
        // Started before the environment below changes, so the apps see the test's own.
        gtk = FixtureProcess::launch(FixtureProcess::Toolkit::Gtk, "full.json", "PellamGtkProbe", gtkTitle);
        qt = FixtureProcess::launch(FixtureProcess::Toolkit::Qt, "full.json", "PellamQtProbe", qtTitle);
        ASSERT_TRUE(gtk && qt);
        data.write("applications/org.example.QtProbe.desktop",
                   "[Desktop Entry]\nType=Application\nName=Qt Probe\nName[de]=Qt-Sonde\nIcon=qt-probe\n"
                   "Exec=qtprobe %U\nStartupWMClass=PellamQtProbe\n");
        dataHome.emplace("XDG_DATA_HOME", data.path().string());
        locale.emplace("LC_ALL", "de_DE.UTF-8");
        // The window manager takes a window on a little after the app maps it.
        ASSERT_TRUE(waitUntil(
            [&] { return !window(gtk->pid(), gtkTitle).empty() && !window(qt->pid(), qtTitle).empty(); }));
    }

    static std::string window(pid_t pid, const std::string& title) {
        const auto out = test::runCommand("xdotool search --all --onlyvisible --pid " + std::to_string(pid) +
                                          " --name '^" + title + "$' 2>/dev/null | head -n1");
        return out ? test::trimmed(out->output) : std::string();
    }
    void activate(const FixtureProcess& app, const std::string& title) {
        test::xdotool("windowactivate --sync " + window(app.pid(), title));
    }

    const std::string gtkTitle = "GTK probe " + std::to_string(::getpid());
    const std::string qtTitle = "Qt probe " + std::to_string(::getpid());
    std::optional<FixtureProcess> gtk;
    std::optional<FixtureProcess> qt;
    test::TempDir data;
    std::optional<test::ScopedEnv> dataHome;
    std::optional<test::ScopedEnv> locale;
    int argc = 1;
    char name[8] = "test";
    char* argv[1] = {name};
    QCoreApplication loop{argc, argv};
};

TEST_F(AtspiWorkspaceTest, FollowsTheApplicationInFront) {
    activate(*gtk, gtkTitle);
    AtspiWorkspace workspace;
    ASSERT_TRUE(waitUntil([&] { return frontPid(workspace) == gtk->pid(); })) << frontPid(workspace);

    std::vector<std::int32_t> activated;
    // A frame's Deactivate may come before the next one's Activate: nobody is in front for that moment.
    auto observation = workspace.observeActivations([&](std::int32_t pid) {
        if (pid != 0) {
            activated.push_back(pid);
        }
    });
    ASSERT_TRUE(observation);
    activate(*qt, qtTitle);
    ASSERT_TRUE(waitUntil([&] { return !activated.empty(); }));
    EXPECT_EQ(activated, std::vector<std::int32_t>{qt->pid()});
    EXPECT_EQ(frontPid(workspace), qt->pid());
    EXPECT_EQ(workspace.frontmostApplication()->bundleID, "org.example.QtProbe");

    // Qt sends Activate and Deactivate from the frame that loses focus: the app that gained it stays in
    // front. Activating the app already in front announces nothing.
    activate(*gtk, gtkTitle);
    activate(*gtk, gtkTitle);
    ASSERT_TRUE(waitUntil([&] { return activated.size() >= 2; }));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 300);
    EXPECT_EQ(activated, (std::vector<std::int32_t>{qt->pid(), gtk->pid()}));
    EXPECT_EQ(frontPid(workspace), gtk->pid());

    // A workspace started now, with no event since, finds the active frame itself.
    EXPECT_EQ(frontPid(*std::make_unique<AtspiWorkspace>()), gtk->pid());

    // Once the observation ends, nothing more arrives.
    observation.reset();
    activate(*qt, qtTitle);
    ASSERT_TRUE(waitUntil([&] { return frontPid(workspace) == qt->pid(); }));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_EQ(activated.size(), 2u);

    // The app in front dies: it is in front no more, and the window manager agrees on what is.
    EwmhWorkspace windowManager;
    ::kill(qt->pid(), SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return frontPid(workspace) != qt->pid(); }));
    EXPECT_TRUE(waitUntil([&] { return frontPid(workspace) == frontPid(windowManager); }))
        << frontPid(workspace) << " " << frontPid(windowManager);
}

TEST_F(AtspiWorkspaceTest, DescribesApplicationsAsTheWindowManagerDoes) {
    AtspiWorkspace workspace;
    EwmhWorkspace windowManager;

    RunningApplication expected;
    expected.pid = qt->pid();
    expected.bundleID = "org.example.QtProbe";
    expected.name = "Qt-Sonde";
    expected.icon = "qt-probe";
    expected.bundleVersion = ProcessInfo::buildIdentity(qt->pid());
    expected.regular = true;
    EXPECT_EQ(workspace.application(qt->pid()), expected);
    // Without a desktop entry, the program name stands in; the GTK app's is its class too.
    EXPECT_EQ(workspace.application(gtk->pid())->bundleID, "PellamGtkProbe");

    for (const auto pid : {gtk->pid(), qt->pid()}) {
        SCOPED_TRACE(pid);
        const auto described = workspace.application(pid);
        EXPECT_EQ(described, windowManager.application(pid));
        EXPECT_EQ(listed(workspace, pid), described);
    }

    // A killed app goes; the other stays.
    ::kill(gtk->pid(), SIGKILL);
    EXPECT_TRUE(waitUntil([&] { return !listed(workspace, gtk->pid()); }));
    EXPECT_TRUE(listed(workspace, qt->pid()));
}

} // namespace
} // namespace pellam::platform
