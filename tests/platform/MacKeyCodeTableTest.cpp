#include "platform/linux/MacKeyCodeTable.h"

#include <gtest/gtest.h>

namespace pellam::platform {
namespace {

TEST(MacKeyCodeTableTest, PhysicalKeysMapBothWays) {
    struct Case {
        std::uint32_t xKeyCode;
        std::int64_t macKeyCode;
        const char* key;
    };
    const Case cases[] = {
        {38, 0, "A"},
        {52, 6, "Z (Y on a German keyboard)"},
        {54, 8, "C"},
        {10, 18, "1"},
        {19, 29, "0"},
        {20, 27, "minus"},
        {49, 50, "grave"},
        {94, 10, "ISO key left of Z"},
        {36, 36, "Return"},
        {23, 48, "Tab"},
        {65, 49, "Space"},
        {22, 51, "BackSpace"},
        {9, 53, "Escape"},
        {119, 117, "Delete"},
        {110, 115, "Home"},
        {115, 119, "End"},
        {112, 116, "Page Up"},
        {117, 121, "Page Down"},
        {113, 123, "Left"},
        {114, 124, "Right"},
        {116, 125, "Down"},
        {111, 126, "Up"},
        {67, 122, "F1"},
        {71, 96, "F5"},
        {96, 111, "F12"},
        {104, 76, "keypad Enter"},
        {90, 82, "keypad 0"},
        {50, 56, "left Shift"},
        {37, 59, "left Control"},
        {64, 58, "left Alt"},
        {108, 61, "right Alt"},
        {133, 55, "left Super"},
        {134, 54, "right Super"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MacKeyCodeTable::macKeyCode(c.xKeyCode), c.macKeyCode) << c.key;
        EXPECT_EQ(MacKeyCodeTable::xKeyCode(c.macKeyCode), c.xKeyCode) << c.key;
    }
}

TEST(MacKeyCodeTableTest, KeysWithoutACounterpartGetCodesPastTheMacRange) {
    struct Case {
        std::uint32_t xKeyCode;
        std::int64_t keyCode;
        const char* key;
    };
    const Case cases[] = {
        {54, 8, "C"},
        {146, 114, "Help"},
        {118, KeyCode::insert, "Insert, a key of its own"},
        {107, KeyCode::print, "Print Screen, a key of its own"},
        {127, KeyCode::unnamed + 127, "Pause"},
        {172, KeyCode::unnamed + 172, "a media key"},
        {255, KeyCode::unnamed + 255, "the last X key code"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MacKeyCodeTable::keyCode(c.xKeyCode), c.keyCode) << c.key;
        EXPECT_EQ(MacKeyCodeTable::xKeyCode(c.keyCode), c.xKeyCode) << c.key;
    }
    EXPECT_EQ(MacKeyCodeTable::macKeyCode(118), std::nullopt);
    EXPECT_EQ(MacKeyCodeTable::macKeyCode(107), std::nullopt);
    for (const std::int64_t code : {std::int64_t{63} /* fn */, std::int64_t{-1}, KeyCode::unnamed,
                                    KeyCode::unnamed + 256, std::int64_t{0x1FF}})
        EXPECT_EQ(MacKeyCodeTable::xKeyCode(code), std::nullopt) << code;
}

} // namespace
} // namespace pellam::platform
