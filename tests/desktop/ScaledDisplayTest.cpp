// A scaled display (Xft.dpi 144 or 192 on the 1920x1080 test screen): the X server and GTK speak device
// pixels, Qt 6 programs (the Qt fixture app and pellam itself) logical ones. Positions from the
// accessibility backend, its hit tests and the sheet's placement must all land on the same spot.
#include <chrono>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "AXElement.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/ScreenScale.h"
#include "support/CommandOutput.h"
#include "support/FixtureProcess.h"
#include "support/MenuBarTitles.h"
#include "support/PellamProcess.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"
#include "support/WindowGeometry.h"
#include "support/Xdotool.h"
#include "support/XftDpi.h"

namespace pellam::test {
namespace {

using namespace std::chrono_literals;
using platform::AtspiAccessibility;
using platform::ScreenScale;
using Toolkit = FixtureProcess::Toolkit;

struct Display {
    Toolkit toolkit;
    int dpi;
};

std::string displayName(const testing::TestParamInfo<Display>& info) {
    return (info.param.toolkit == Toolkit::Qt ? "Qt" : "Gtk") + std::to_string(info.param.dpi);
}

// What the window manager's frame adds around a window.
struct Frame {
    long left = 0, right = 0, top = 0, bottom = 0;
};

std::optional<Frame> frameOf(const std::string& window) {
    const auto out = runCommand("xprop -id " + window + " _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ,");
    Frame f;
    if (!out || !(std::istringstream(out->output) >> f.left >> f.right >> f.top >> f.bottom)) {
        return std::nullopt;
    }
    return f;
}

std::string firstWindow(pid_t pid) {
    const auto out = runCommand("xdotool search --onlyvisible --pid " + std::to_string(pid) + " | head -n1");
    return out ? trimmed(out->output) : std::string();
}

std::string pointerAt(ScreenScale::Point device) {
    return "mousemove " + std::to_string(long(device.x)) + " " + std::to_string(long(device.y));
}

// The fixture app started on the scaled display, its window off the screen's centre (so that a sheet placed
// on the screen's centre is told from one placed on the window), large enough to hold the sheet.
class ScaledDisplay : public testing::TestWithParam<Display> {
protected:
    void SetUp() override {
        dpi_ = XftDpi::set(GetParam().dpi);
        ASSERT_TRUE(dpi_);
        app_ = FixtureProcess::launch(GetParam().toolkit, PELLAM_DESKTOP_SCRIPTS "/scaled-menus.json", "",
                                      "Scaled fixture " + std::to_string(::getpid()));
        ASSERT_TRUE(app_);
        window_ = firstWindow(app_->pid());
        ASSERT_FALSE(window_.empty());
        xdotool("windowsize --sync " + window_ + " 1100 800");
        xdotool("windowmove --sync " + window_ + " 160 180");
        xdotool("windowactivate --sync " + window_);
    }

    void TearDown() override { std::system("xdotool keyup ctrl key Escape"); }

    double ratio() const { return GetParam().dpi / 96.0; }
    // The test screen as Qt lists it on this display.
    ScreenScale scale() const { return ScreenScale({{{0, 0, 1920 / ratio(), 1080 / ratio()}, ratio()}}); }

    std::optional<XftDpi> dpi_;
    std::optional<FixtureProcess> app_;
    std::string window_;
};

class ScaledAccessibilityTest : public ScaledDisplay {};

TEST_P(ScaledAccessibilityTest, PositionsAndHitTestsAreInLogicalPixels) {
    AtspiAccessibility ax;
    ax.setScreenScale(scale());
    for (int tries = 0; tries < 100 && !ax.listening(); ++tries) {
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(ax.listening());
    const auto root = AXElement::application(ax, app_->pid(), 2.0f);

    // The window as the backend reports it is, back in device pixels, where the X server has it. (A toolkit
    // may count the window manager's title bar in; across, the frame adds a border at most.)
    const auto frame = root.element("AXFocusedWindow");
    ASSERT_TRUE(frame);
    const auto position = frame->point("AXPosition");
    const auto size = frame->size("AXSize");
    ASSERT_TRUE(position && size);
    const auto onServer = WindowGeometry::of(window_);
    ASSERT_TRUE(onServer);
    EXPECT_NEAR(scale().toDevice({position->x, position->y}).x, onServer->x, 3);
    EXPECT_NEAR(size->width * ratio(), onServer->width, 3);

    // The title's logical centre hits the title, and a click there (in device pixels) opens its menu.
    const auto top = menuBarTitles(root);
    ASSERT_GE(top.size(), 2u);
    const auto title = centre(top[1]);
    ASSERT_TRUE(title);
    const auto hit = AXElement::elementAt(ax, title->x, title->y, 0.5f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->title(), "File");

    xdotool(pointerAt(scale().toDevice({title->x, title->y})) + " click 1");
    const auto items = top[1].children().front().children();
    std::optional<AXElement> item;
    std::optional<platform::AXPoint> spot;
    for (int tries = 0; tries < 50 && !spot; ++tries) {
        std::this_thread::sleep_for(100ms);
        for (const auto& candidate : items) {
            if (!candidate.title().value_or("").empty() && (spot = centre(candidate))) {
                item = candidate;
                break;
            }
        }
    }
    ASSERT_TRUE(spot) << "the click at the title's centre opened no menu";

    // The item under the pointer, which the toolkit marked, answers at its logical centre.
    xdotool(pointerAt(scale().toDevice({spot->x, spot->y})));
    std::optional<AXElement> over;
    for (int tries = 0; tries < 50; ++tries) {
        over = AXElement::elementAt(ax, spot->x, spot->y, 0.5f);
        if (over && over->role() == "AXMenuItem") {
            break;
        }
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(over);
    EXPECT_EQ(over->role(), "AXMenuItem");
    EXPECT_EQ(over->title(), item->title());
}

class ScaledSheetTest : public ScaledDisplay {
protected:
    TempDir home_;
    std::optional<PellamProcess> pellam_;
};

// The placement raises the sheet this share of the window's height above the window's centre.
constexpr double raise = 0.06;

TEST_P(ScaledSheetTest, FollowWindowCentresTheSheetOnTheWindow) {
    pellam_ = PellamProcess::launch(home_.path(), {{"sheetPosition", "followWindow"}});
    ASSERT_TRUE(pellam_);
    ASSERT_TRUE(pellam_->waitForLog("shortcuts from")) << pellam_->log();
    xdotool("windowactivate --sync " + window_);

    xdotool("keydown ctrl");
    std::optional<std::string> sheet;
    ASSERT_TRUE(waitFor([&] { return (sheet = pellam_->visibleSheet()).has_value(); }, 3s)) << pellam_->log();
    const auto placed = WindowGeometry::of(*sheet);
    xdotool("keyup ctrl");
    const auto client = WindowGeometry::of(window_);
    const auto frame = frameOf(window_);
    ASSERT_TRUE(placed && client && frame);

    // The window as its toolkit reports it: the client area, or that with the window manager's frame.
    const double sheetX = placed->x + placed->width / 2.0;
    const double sheetY = placed->y + placed->height / 2.0;
    const double clientX = client->x + client->width / 2.0;
    const double framedX = clientX + (frame->right - frame->left) / 2.0;
    EXPECT_GE(sheetX, std::min(clientX, framedX) - 4);
    EXPECT_LE(sheetX, std::max(clientX, framedX) + 4);
    const double clientY = client->y + client->height * (0.5 - raise);
    const double framedHeight = double(client->height + frame->top + frame->bottom);
    const double framedY = client->y - frame->top + framedHeight * (0.5 - raise);
    EXPECT_GE(sheetY, std::min(clientY, framedY) - 4);
    EXPECT_LE(sheetY, std::max(clientY, framedY) + 4);
}

const auto displays = testing::Values(Display{Toolkit::Gtk, 144}, Display{Toolkit::Qt, 144},
                                      Display{Toolkit::Gtk, 192}, Display{Toolkit::Qt, 192});
INSTANTIATE_TEST_SUITE_P(Displays, ScaledAccessibilityTest, displays, displayName);
INSTANTIATE_TEST_SUITE_P(Displays, ScaledSheetTest, displays, displayName);

} // namespace
} // namespace pellam::test
