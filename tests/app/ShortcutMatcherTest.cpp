#include "coach/ShortcutMatcher.h"

#include "platform/InputEvent.h"
#include "platform/fake/FakeKeyboardLayout.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace pellam {
namespace {

using Modifiers = KeyCombo::Modifiers;
namespace Flag = platform::ModifierFlag;
constexpr std::uint64_t cmd = Flag::command, opt = Flag::option, ctrl = Flag::control, shift = Flag::shift,
                        fn = Flag::function;
constexpr std::uint64_t numericPad = 0x200000;

constexpr std::int64_t keyA = 0, keyS = 1, keyOne = 18, keyReturn = 36, keyF5 = 96, keyLeft = 123;
// The key left of Backspace: a dead accent on many European layouts, so the layout gives it no text.
constexpr std::int64_t keyDeadAccent = 24;
// Keys a Mac keyboard lacks: one the layout has text for, one it has none for.
constexpr std::int64_t keyExtraText = platform::KeyCode::unnamed + 94;
constexpr std::int64_t keyExtraSilent = platform::KeyCode::unnamed + 95;

struct MatchCase {
    const char* name;
    std::int64_t keyCode;
    std::uint64_t flags;
    std::optional<KeyCombo> expected;
};

void PrintTo(const MatchCase& c, std::ostream* out) {
    *out << c.name;
}

class ShortcutMatcherCombo : public testing::TestWithParam<MatchCase> {};

TEST_P(ShortcutMatcherCombo, MatchesTheComboAMenuWouldShow) {
    // Unshifted texts of a U.S. layout, plus the sharp s of a German one on an extra key.
    platform::FakeKeyboardLayout layout(
        {{keyA, "a"}, {keyS, "s"}, {keyOne, "1"}, {keyReturn, "\r"}, {keyExtraText, "\u00DF"}});
    const auto& c = GetParam();
    EXPECT_EQ(ShortcutMatcher::combo(c.keyCode, c.flags, layout), c.expected);
}

const KeyCombo cmdShiftA({Modifiers::shift, Modifiers::command}, "A");

INSTANTIATE_TEST_SUITE_P(
    ShortcutMatcher, ShortcutMatcherCombo,
    testing::Values(
        // Plain and shifted typing is never a shortcut, named key or not.
        MatchCase{"plainLetter", keyA, 0, std::nullopt},
        MatchCase{"shiftedLetter", keyA, shift, std::nullopt},
        MatchCase{"shiftedArrowWithFn", keyLeft, shift | fn, std::nullopt},
        MatchCase{"commandShiftLetter", keyA, cmd | shift, cmdShiftA},
        // Other flag bits are not modifiers.
        MatchCase{"arrowDropsFnAndNumericPad", keyLeft, cmd | fn | numericPad,
                  KeyCombo(Modifiers::command, "\u2190")},
        MatchCase{"functionKeyWithFnOnly", keyF5, fn, std::nullopt},
        MatchCase{"functionKeyWithControl", keyF5, ctrl | fn, KeyCombo(Modifiers::control, "F5")},
        // Fn counts on keys that do not carry it by themselves.
        MatchCase{"returnKeepsFn", keyReturn, ctrl | fn,
                  KeyCombo({Modifiers::function, Modifiers::control}, "\u21A9")},
        MatchCase{"letterKeepsFn", keyA, fn, KeyCombo(Modifiers::function, "A")},
        MatchCase{"insertIsNamed", platform::KeyCode::insert, ctrl, KeyCombo(Modifiers::control, "Insert")},
        MatchCase{"insertDropsFn", platform::KeyCode::insert, shift | fn, std::nullopt},
        // Print Screen types nothing: alone or with Shift it is a shortcut, as desktops bind it.
        MatchCase{"printAlone", platform::KeyCode::print, 0, KeyCombo(Modifiers(), "Print")},
        MatchCase{"shiftPrint", platform::KeyCode::print, shift, KeyCombo(Modifiers::shift, "Print")},
        // The layout is asked without modifiers, so Option+S is S, not the character Option makes.
        MatchCase{"optionS", keyS, opt, KeyCombo(Modifiers::option, "S")},
        MatchCase{"controlShiftDigit", keyOne, ctrl | shift,
                  KeyCombo({Modifiers::shift, Modifiers::control}, "1")},
        MatchCase{"deadKey", keyDeadAccent, cmd, std::nullopt},
        MatchCase{"extraKeyUpperCasedFully", keyExtraText, ctrl, KeyCombo(Modifiers::control, "SS")},
        MatchCase{"extraKeyWithoutText", keyExtraSilent, ctrl, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace pellam
