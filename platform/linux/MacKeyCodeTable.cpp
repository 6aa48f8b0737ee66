#include "MacKeyCodeTable.h"

#include <utility>

namespace pellam::platform {
namespace {

// Pairs of (kernel key code, macOS virtual key code). Insert, which sits where the Mac's Help key is,
// and Print Screen, which a Mac keyboard lacks, are keys of their own (KeyCode::insert, KeyCode::print).
constexpr std::pair<std::uint32_t, std::int64_t> keys[]{
    // Letters.
    {30, 0},
    {48, 11},
    {46, 8},
    {32, 2},
    {18, 14},
    {33, 3},
    {34, 5},
    {35, 4},
    {23, 34},
    {36, 38},
    {37, 40},
    {38, 37},
    {50, 46},
    {49, 45},
    {24, 31},
    {25, 35},
    {16, 12},
    {19, 15},
    {31, 1},
    {20, 17},
    {22, 32},
    {47, 9},
    {17, 13},
    {45, 7},
    {21, 16},
    {44, 6},
    // Digits of the main block.
    {2, 18},
    {3, 19},
    {4, 20},
    {5, 21},
    {6, 23},
    {7, 22},
    {8, 26},
    {9, 28},
    {10, 25},
    {11, 29},
    // Punctuation.
    {12, 27},  // minus
    {13, 24},  // equal
    {26, 33},  // left bracket
    {27, 30},  // right bracket
    {39, 41},  // semicolon
    {40, 39},  // apostrophe
    {41, 50},  // grave
    {43, 42},  // backslash
    {51, 43},  // comma
    {52, 47},  // period
    {53, 44},  // slash
    {86, 10},  // the extra key of ISO keyboards, left of Z
    {89, 94},  // JIS underscore (ro)
    {124, 93}, // JIS yen
    // Editing and whitespace.
    {28, 36},   // Return
    {15, 48},   // Tab
    {57, 49},   // Space
    {14, 51},   // BackSpace (the Mac's Delete)
    {1, 53},    // Escape
    {111, 117}, // Delete (forward delete)
    {138, 114}, // Help
    {102, 115}, // Home
    {107, 119}, // End
    {104, 116}, // Page Up
    {109, 121}, // Page Down
    {105, 123}, // Left
    {106, 124}, // Right
    {108, 125}, // Down
    {103, 126}, // Up
    {127, 110}, // Menu (context menu)
    // Function keys.
    {59, 122},
    {60, 120},
    {61, 99},
    {62, 118},
    {63, 96},
    {64, 97},
    {65, 98},
    {66, 100},
    {67, 101},
    {68, 109},
    {87, 103},
    {88, 111},
    {183, 105},
    {184, 107},
    {185, 113},
    {186, 106},
    {187, 64},
    {188, 79},
    {189, 80},
    {190, 90},
    // Keypad.
    {82, 82},
    {79, 83},
    {80, 84},
    {81, 85},
    {75, 86},
    {76, 87},
    {77, 88},
    {71, 89},
    {72, 91},
    {73, 92},
    {83, 65},  // decimal
    {55, 67},  // multiply
    {78, 69},  // plus
    {74, 78},  // minus
    {98, 75},  // divide
    {96, 76},  // Enter
    {117, 81}, // equals
    {69, 71},  // Num Lock, in the Clear key's place
    // Modifiers.
    {42, 56},  // left Shift
    {54, 60},  // right Shift
    {29, 59},  // left Control
    {97, 62},  // right Control
    {56, 58},  // left Alt
    {100, 61}, // right Alt
    {125, 55}, // left Super
    {126, 54}, // right Super
    {58, 57},  // Caps Lock
    // Media keys.
    {113, 74}, // mute
    {114, 73}, // volume down
    {115, 72}, // volume up
};

constexpr std::uint32_t evdevOffset = 8;
constexpr std::uint32_t insertKey = 110;
constexpr std::uint32_t printKey = 99; // KEY_SYSRQ, which Print Screen sends
constexpr std::uint32_t highestXKeyCode = 255;

} // namespace

std::optional<std::int64_t> MacKeyCodeTable::macKeyCode(std::uint32_t xKeyCode) {
    for (const auto& [kernel, mac] : keys) {
        if (kernel + evdevOffset == xKeyCode) {
            return mac;
        }
    }
    return std::nullopt;
}

std::int64_t MacKeyCodeTable::keyCode(std::uint32_t xKeyCode) {
    if (auto mac = macKeyCode(xKeyCode)) {
        return *mac;
    }
    if (xKeyCode == insertKey + evdevOffset) {
        return KeyCode::insert;
    }
    if (xKeyCode == printKey + evdevOffset) {
        return KeyCode::print;
    }
    return KeyCode::unnamed + xKeyCode;
}

std::optional<std::uint32_t> MacKeyCodeTable::xKeyCode(std::int64_t keyCode) {
    for (const auto& [kernel, mac] : keys) {
        if (mac == keyCode) {
            return kernel + evdevOffset;
        }
    }
    if (keyCode == KeyCode::insert) {
        return insertKey + evdevOffset;
    }
    if (keyCode == KeyCode::print) {
        return printKey + evdevOffset;
    }
    if (keyCode >= KeyCode::unnamed + evdevOffset && keyCode <= KeyCode::unnamed + highestXKeyCode) {
        return static_cast<std::uint32_t>(keyCode - KeyCode::unnamed);
    }
    return std::nullopt;
}

} // namespace pellam::platform
