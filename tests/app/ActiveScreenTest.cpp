#include "presentation/ActiveScreen.h"

#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace pellam {
namespace {

using platform::WindowFrame;
using Point = SheetPlacement::Point;
using Screens = std::vector<ActiveScreen::Screen>;

// Two 1920×1080 screens side by side.
const Screens sideBySide{{{0, 0, 1920, 1080}, 1}, {{1920, 0, 1920, 1080}, 1}};
// A laptop panel at 2× (2560×1440 device pixels) left of a 1280×1024 screen at 1×: in logical pixels the
// first ends at 1280 and the second starts at 2560, as Qt places them.
const Screens mixed{{{0, 0, 1280, 720}, 2}, {{2560, 0, 1280, 1024}, 1}};

TEST(ActiveScreen, TheWindowInFrontDecidesThenThePointerThenThePrimaryScreen) {
    struct Case {
        const char* name;
        const Screens& screens;
        std::size_t primary;
        std::optional<WindowFrame> window;
        std::optional<Point> pointer;
        std::optional<std::size_t> expected;
    };
    const Case cases[] = {
        {"window on the right, pointer on the left", sideBySide, 0, WindowFrame{2100, 100, 800, 600},
         Point{300, 300}, 1},
        {"window on the left, pointer on the right", sideBySide, 1, WindowFrame{100, 100, 800, 600},
         Point{2500, 300}, 0},
        {"straddling, most of it on the right", sideBySide, 0, WindowFrame{1700, 100, 800, 600}, std::nullopt,
         1},
        {"straddling, most of it on the left", sideBySide, 1, WindowFrame{1500, 100, 600, 600}, std::nullopt,
         0},
        {"straddling evenly: the first screen", sideBySide, 1, WindowFrame{1520, 100, 800, 600},
         Point{2500, 300}, 0},
        {"no window: the pointer's screen", sideBySide, 0, std::nullopt, Point{2500, 300}, 1},
        {"window off every screen: the pointer's screen", sideBySide, 0, WindowFrame{4000, 100, 800, 600},
         Point{2500, 300}, 1},
        {"window without a size: the pointer's screen", sideBySide, 0, WindowFrame{100, 100, 0, 0},
         Point{2500, 300}, 1},
        {"neither window nor pointer: the primary screen", sideBySide, 1, std::nullopt, std::nullopt, 1},
        {"pointer on no screen: the primary screen", sideBySide, 1, std::nullopt, Point{-5, 300}, 1},
        {"a primary screen that is not there: the first", sideBySide, 7, std::nullopt, std::nullopt, 0},
        {"no screens", {}, 0, WindowFrame{100, 100, 800, 600}, Point{10, 10}, std::nullopt},
        // Device pixels: the 2× screen covers x 0...2560, though its logical width is 1280.
        {"mixed scales: window on the right half of the 2× screen", mixed, 1,
         WindowFrame{1400, 100, 800, 600}, Point{2600, 100}, 0},
        {"mixed scales: straddling, most of it on the 2× screen", mixed, 1, WindowFrame{2000, 100, 800, 600},
         std::nullopt, 0},
        {"mixed scales: window on the 1× screen", mixed, 0, WindowFrame{2700, 100, 800, 600}, std::nullopt,
         1},
        {"mixed sizes: window below the shorter screen's bottom", mixed, 0, WindowFrame{2700, 1100, 400, 300},
         Point{3000, 500}, 1},
        {"mixed scales: pointer in logical pixels on the 2× screen", mixed, 1, std::nullopt, Point{1000, 700},
         0},
        {"mixed scales: pointer between the logical screens", mixed, 1, std::nullopt, Point{2000, 100}, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ActiveScreen::choose(c.screens, c.primary, c.window, c.pointer), c.expected) << c.name;
    }
}

} // namespace
} // namespace pellam
