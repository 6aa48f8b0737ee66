#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include <QApplication>
#include <QRect>
#include <gtest/gtest.h>

#include "coach/NudgeController.h"
#include "presentation/OverlayPanel.h"
#include "support/ChildProcess.h"
#include "support/CommandOutput.h"
#include "support/EventLoop.h"

namespace pellam {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

// The screen reader's side: tests/desktop/announcements.py, listening on the accessibility bus, and what
// it has printed so far.
class Listener {
public:
    Listener() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return;
        pid_ = test::spawnChild({"/usr/bin/python3", PELLAM_DESKTOP_SCRIPTS "/announcements.py"}, ends[1]);
        ::close(ends[1]);
        output_ = ends[0];
        ::fcntl(output_, F_SETFL, O_NONBLOCK);
    }
    ~Listener() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (output_ >= 0)
            ::close(output_);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    const std::string& read() {
        char buffer[4096];
        for (ssize_t n; (n = ::read(output_, buffer, sizeof buffer)) > 0;)
            text_.append(buffer, static_cast<std::size_t>(n));
        return text_;
    }

private:
    pid_t pid_ = -1;
    int output_ = -1;
    std::string text_;
};

class NudgeDesktopTest : public testing::Test {
protected:
    static void SetUpTestSuite() { setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1); }

    int argc = 1;
    char name[6] = "nudge";
    char* argv[1] = {name};
    QApplication app{argc, argv};
};

// English, the texts as keyed. A screen reader hears each toast: Qt's bridge passes the shown notification
// element on as object:state-changed:showing, the event screen readers present for notifications.
TEST_F(NudgeDesktopTest, ToastIsAnnouncedOnTheAccessibilityBus) {
    Listener listener;
    ASSERT_TRUE(waitUntil([&] { return listener.read().find("ready\n") != std::string::npos; }, 20));

    NudgeController nudge(60s);
    const std::string expected = "\"pid\": " + std::to_string(::getpid()) +
                                 ", \"role\": \"notification\", \"name\": \"Save. Shortcut: Control S\", "
                                 "\"showing\": true";
    // Qt learns of the new listener from the registry a moment later; until then nothing is sent, so the
    // toast is shown again until the listener hears it.
    bool heard = false;
    for (int attempt = 0; attempt < 20 && !heard; ++attempt) {
        nudge.show("Save", KeyCombo(KeyCombo::Modifiers::control, "S"), NudgeView::Teach{3});
        heard = waitUntil([&] { return listener.read().find(expected) != std::string::npos; }, 0.5);
    }
    EXPECT_TRUE(heard) << listener.read();
    ASSERT_NE(nudge.panel(), nullptr);
    EXPECT_TRUE(nudge.panel()->isVisible());

    // For the README: with PELLAM_TOAST_SCREENSHOT set, the toast as it is on screen.
    if (const char* shot = std::getenv("PELLAM_TOAST_SCREENSHOT")) {
        waitUntil([] { return false; }, 0.3); // the fade-in
        const QRect frame = nudge.panel()->geometry();
        const auto result =
            test::runCommand("import -window root -crop " + std::to_string(frame.width()) + "x" +
                             std::to_string(frame.height()) + "+" + std::to_string(frame.x()) + "+" +
                             std::to_string(frame.y()) + " +repage '" + shot + "'");
        EXPECT_TRUE(result && result->status == 0);
    }
}

} // namespace
} // namespace pellam
