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
#include "support/AnnouncementListener.h"
#include "support/CommandOutput.h"
#include "support/EventLoop.h"

namespace pellam {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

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
    test::AnnouncementListener listener;
    ASSERT_TRUE(listener.ready()) << listener.heard();

    NudgeController nudge(60s);
    // Qt learns of the new listener from the registry a moment later; until then nothing is sent, so the
    // toast is shown again until the listener hears it.
    bool heard = false;
    for (int attempt = 0; attempt < 20 && !heard; ++attempt) {
        nudge.show("Save", KeyCombo(KeyCombo::Modifiers::control, "S"), NudgeView::Teach{3});
        heard = waitUntil([&] { return listener.count(::getpid(), "Save. Shortcut: Control S") > 0; }, 0.5);
    }
    EXPECT_TRUE(heard) << listener.heard();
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
