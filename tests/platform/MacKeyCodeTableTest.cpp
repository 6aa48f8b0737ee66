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
        {118, 114, "Insert"},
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

TEST(MacKeyCodeTableTest, KeysWithoutACounterpartAreAbsent) {
    EXPECT_EQ(MacKeyCodeTable::macKeyCode(0), std::nullopt);
    EXPECT_EQ(MacKeyCodeTable::macKeyCode(255), std::nullopt);
    // Help reads as the Help key; the reverse answers Insert, which every PC keyboard has.
    EXPECT_EQ(MacKeyCodeTable::macKeyCode(146), 114);
    EXPECT_EQ(MacKeyCodeTable::xKeyCode(63), std::nullopt); // fn
    EXPECT_EQ(MacKeyCodeTable::xKeyCode(-1), std::nullopt);
}

} // namespace
} // namespace pellam::platform
