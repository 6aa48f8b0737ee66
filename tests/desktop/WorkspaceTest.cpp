#include "platform/linux/EwmhConnection.h"
#include "platform/linux/EwmhWorkspace.h"
#include "platform/linux/ProcessInfo.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// After gtest: Xlib defines None and Bool as macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/ChildProcess.h"
#include "support/CommandOutput.h"
#include "support/EventLoop.h"

namespace pellam::platform {
namespace {

using test::waitUntil;

// A child process with mapped top-level windows of the given class, killed at the end of scope. With an
// application id, only the last window carries it as _GTK_APPLICATION_ID, as GTK puts it on application
// windows and not on dialogs.
class TestWindow {
public:
    explicit TestWindow(const char* windowClass, int count = 1, const char* applicationID = nullptr) {
        int ends[2];
        if (::pipe(ends) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ends[0]);
            Display* display = XOpenDisplay(nullptr);
            if (display == nullptr) {
                ::_exit(1);
            }
            for (int i = 0; i < count; ++i) {
                const Window window =
                    XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 100, 0, 0, 0);
                XClassHint hint{const_cast<char*>("pellam-test-window"), const_cast<char*>(windowClass)};
                XSetClassHint(display, window, &hint);
                const long pid = ::getpid();
                XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                                PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
                XStoreName(display, window, windowClass);
                if (applicationID != nullptr && i == count - 1) {
                    XChangeProperty(display, window, XInternAtom(display, "_GTK_APPLICATION_ID", False),
                                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(applicationID),
                                    static_cast<int>(std::strlen(applicationID)));
                }
                XMapWindow(display, window);
                XSync(display, False);
                const unsigned long id = window;
                [[maybe_unused]] auto written = ::write(ends[1], &id, sizeof id);
            }
            for (XEvent event;;) {
                XNextEvent(display, &event);
            }
        }
        ::close(ends[1]);
        for (int i = 0; i < count; ++i) {
            unsigned long id = 0;
            if (::read(ends[0], &id, sizeof id) != sizeof id) {
                break;
            }
            windows_.push_back(id);
        }
        ::close(ends[0]);
    }
    ~TestWindow() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    std::int32_t pid() const { return pid_; }
    unsigned long window(std::size_t index = 0) const {
        return index < windows_.size() ? windows_[index] : 0;
    }
    void activate(std::size_t index = 0) const {
        ASSERT_EQ(std::system(("xdotool windowactivate --sync " + std::to_string(window(index))).c_str()), 0);
    }

private:
    pid_t pid_ = -1;
    std::vector<unsigned long> windows_;
};

// A program of the system started as a child of the test, with a home, settings and data folders of its
// own so that it touches none of the user's files. Ended (SIGTERM, then SIGKILL) and reaped at the end of
// scope.
class SystemProgram {
public:
    SystemProgram(const std::string& program, const std::filesystem::path& home) {
        const std::vector<std::string> replaced{
            "HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_CACHE_HOME=", "XDG_STATE_HOME="};
        std::vector<std::string> env;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string_view text(*entry);
            if (std::none_of(replaced.begin(), replaced.end(),
                             [&](const auto& name) { return text.starts_with(name); })) {
                env.emplace_back(text);
            }
        }
        env.insert(env.end(), {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
                               "XDG_DATA_HOME=" + (home / "data").string(),
                               "XDG_CACHE_HOME=" + (home / "cache").string(),
                               "XDG_STATE_HOME=" + (home / "state").string(),
                               // Settings in memory and no virtual file system services to start.
                               "GSETTINGS_BACKEND=memory", "GIO_USE_VFS=local"});
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        pid_ = test::spawnChild({program}, null, -1, env);
        ::close(null);
    }
    ~SystemProgram() {
        if (pid_ <= 0) {
            return;
        }
        ::kill(pid_, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (::waitpid(pid_, nullptr, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    SystemProgram(const SystemProgram&) = delete;
    SystemProgram& operator=(const SystemProgram&) = delete;

    std::int32_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

class WorkspaceTest : public testing::Test {
protected:
    WorkspaceTest() : dataHome_("XDG_DATA_HOME", data_.path().string()), locale_("LC_ALL", "de_DE.UTF-8") {
        data_.write("applications/org.example.Beta.desktop", "[Desktop Entry]\nType=Application\nName=Beta\n"
                                                             "Name[de]=Beta auf Deutsch\nIcon=beta-icon\n"
                                                             "Exec=beta %U\nStartupWMClass=PellamBeta\n");
    }

    // The windows exist before the event loop starts any threads.
    TestWindow alpha{"PellamAlpha"};
    TestWindow beta{"PellamBeta"};
    test::TempDir data_;
    test::ScopedEnv dataHome_;
    test::ScopedEnv locale_;
    int argc = 1;
    char name[8] = "test";
    char* argv[1] = {name};
    QCoreApplication app{argc, argv};
};

// True once the window manager lists a shown window of the process as a client.
bool listed(EwmhWorkspace& workspace, std::int32_t pid) {
    const auto apps = workspace.runningApplications();
    return std::any_of(apps.begin(), apps.end(),
                       [&](const auto& app) { return app.pid == pid && app.regular; });
}

TEST_F(WorkspaceTest, DescribesApplicationsFromTheirWindowsAndDesktopEntries) {
    EwmhWorkspace workspace;
    ASSERT_TRUE(waitUntil([&] { return listed(workspace, alpha.pid()) && listed(workspace, beta.pid()); }));

    const auto identity = ProcessInfo::buildIdentity(beta.pid());
    EXPECT_FALSE(identity.empty());
    RunningApplication expected;
    expected.pid = beta.pid();
    expected.bundleID = "org.example.Beta";
    expected.name = "Beta auf Deutsch";
    expected.icon = "beta-icon";
    expected.bundleVersion = identity;
    expected.regular = true;
    EXPECT_EQ(workspace.application(beta.pid()), expected);

    // Without a desktop entry the window class stands in, for the name too.
    const auto other = workspace.application(alpha.pid());
    ASSERT_TRUE(other);
    EXPECT_EQ(other->bundleID, "PellamAlpha");
    EXPECT_EQ(other->name, "PellamAlpha");
    EXPECT_EQ(other->icon, "");
    EXPECT_TRUE(other->regular);

    EXPECT_EQ(workspace.application(0), std::nullopt);
}

TEST_F(WorkspaceTest, TheApplicationIDOnAnyWindowNamesTheEntryBeforeItsWindowClass) {
    // The class names the tools entry by StartupWMClass; the id on the second window names the editor.
    data_.write("applications/org.example.Pad.desktop",
                "[Desktop Entry]\nType=Application\nName=Pad\nIcon=pad-icon\nExec=pad %U\n");
    data_.write("applications/org.example.PadTools.desktop",
                "[Desktop Entry]\nType=Application\nName=Pad Tools\n"
                "Exec=padtools\nStartupWMClass=PellamPad\n");
    TestWindow pad{"PellamPad", 2, "org.example.Pad"};
    // Both windows managed: the window manager takes them on one by one.
    const auto x = EwmhConnection::open("");
    ASSERT_TRUE(x);
    ASSERT_TRUE(waitUntil([&] {
        const auto windows = x->clientWindows();
        return std::count_if(windows.begin(), windows.end(),
                             [&](const auto& w) { return w.pid == pad.pid(); }) == 2;
    }));
    EwmhWorkspace workspace;

    const auto app = workspace.application(pad.pid());
    ASSERT_TRUE(app);
    EXPECT_EQ(app->bundleID, "org.example.Pad");
    EXPECT_EQ(app->name, "Pad");
    EXPECT_EQ(app->icon, "pad-icon");
    const auto apps = workspace.runningApplications();
    const auto listedApp =
        std::find_if(apps.begin(), apps.end(), [&](const auto& a) { return a.pid == pad.pid(); });
    ASSERT_NE(listedApp, apps.end());
    EXPECT_EQ(*listedApp, *app);
}

TEST_F(WorkspaceTest, NamesMousepadByItsMainEntryNotItsSettingsDialog) {
    // Debian's mousepad ships org.xfce.mousepad.desktop and org.xfce.mousepad-settings.desktop, both
    // starting mousepad; the settings entry sorts first.
    const std::filesystem::path program = "/usr/bin/mousepad";
    ASSERT_TRUE(std::filesystem::exists(program)) << "scripts/install-deps installs mousepad";
    test::TempDir home;
    SystemProgram mousepad(program.string(), home.path());
    ASSERT_GT(mousepad.pid(), 0);
    EwmhWorkspace workspace;
    ASSERT_TRUE(waitUntil([&] { return listed(workspace, mousepad.pid()); }, 20));

    const auto app = workspace.application(mousepad.pid());
    ASSERT_TRUE(app);
    EXPECT_EQ(app->bundleID, "org.xfce.mousepad");
    EXPECT_EQ(app->name, "Mousepad");
    EXPECT_EQ(app->icon, "org.xfce.mousepad");
}

TEST_F(WorkspaceTest, AnnouncesEachNewFrontmostApplication) {
    EwmhWorkspace workspace;
    alpha.activate();
    ASSERT_TRUE(waitUntil([&] {
        const auto front = workspace.frontmostApplication();
        return front && front->pid == alpha.pid();
    }));

    std::vector<std::int32_t> activated;
    auto observation = workspace.observeActivations([&](std::int32_t pid) { activated.push_back(pid); });
    ASSERT_TRUE(observation);
    beta.activate();
    ASSERT_TRUE(waitUntil([&] { return !activated.empty(); }));
    EXPECT_EQ(activated, std::vector<std::int32_t>{beta.pid()});
    EXPECT_EQ(workspace.frontmostApplication()->bundleID, "org.example.Beta");

    // Activating the one already in front announces nothing; going back does.
    beta.activate();
    alpha.activate();
    ASSERT_TRUE(waitUntil([&] { return activated.size() >= 2; }));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(activated, (std::vector<std::int32_t>{beta.pid(), alpha.pid()}));

    // Every window put away: no window is active, the desktop itself is in front.
    for (const auto* window : {&alpha, &beta}) {
        std::system(("xdotool windowminimize --sync " + std::to_string(window->window())).c_str());
    }
    ASSERT_TRUE(waitUntil([&] { return activated.back() == Workspace::desktopInFront; }))
        << "last announced: " << activated.back();
    EXPECT_FALSE(workspace.frontmostApplication());
    alpha.activate();
    ASSERT_TRUE(waitUntil([&] { return activated.back() == alpha.pid(); }));

    // Once the observation ends, nothing more arrives.
    observation.reset();
    beta.activate();
    const auto announced = activated.size();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_EQ(activated.size(), announced);
}

// The active window as the window manager has it.
unsigned long activeWindow() {
    const auto result = test::runCommand("xdotool getactivewindow");
    return result && result->status == 0 ? std::strtoul(result->output.c_str(), nullptr, 10) : 0;
}

TEST_F(WorkspaceTest, ActivateRaisesTheTopmostWindowOfTheApplication) {
    TestWindow twins{"PellamTwins", 2};
    ASSERT_NE(twins.window(1), 0u);
    EwmhWorkspace workspace;
    // A window is mapped before the window manager has taken it on; until then it cannot be activated.
    ASSERT_TRUE(waitUntil([&] { return listed(workspace, beta.pid()) && listed(workspace, twins.pid()); }));

    EXPECT_TRUE(workspace.activate(beta.pid()));
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == beta.window(); })) << activeWindow();
    EXPECT_EQ(workspace.frontmostApplication()->pid, beta.pid());

    // Of two windows, the one stacked higher comes forward, whichever is newer.
    for (const std::size_t raised : {0u, 1u, 0u}) {
        twins.activate(raised);
        alpha.activate();
        EXPECT_TRUE(workspace.activate(twins.pid()));
        ASSERT_TRUE(waitUntil([&] { return activeWindow() == twins.window(raised); }))
            << "expected window " << raised << ", active " << activeWindow();
    }

    // This process has no window, and no process has pid 0.
    EXPECT_FALSE(workspace.activate(::getpid()));
    EXPECT_FALSE(workspace.activate(0));
    EXPECT_FALSE(EwmhWorkspace(":999").activate(beta.pid()));
}

TEST(WorkspaceConnectionTest, WithoutAServerThereIsNothing) {
    EwmhWorkspace workspace(":999");
    EXPECT_EQ(workspace.frontmostApplication(), std::nullopt);
    EXPECT_TRUE(workspace.runningApplications().empty());
    EXPECT_EQ(workspace.observeActivations([](std::int32_t) {}), nullptr);
}

} // namespace
} // namespace pellam::platform
