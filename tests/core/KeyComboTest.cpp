#include "KeyCombo.h"
#include "platform/InputEvent.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace pellam {
namespace {

using Modifiers = KeyCombo::Modifiers;

TEST(KeyComboModifiers, MembersHaveTheirRawValues) {
    EXPECT_EQ(Modifiers::shift.rawValue, 1);
    EXPECT_EQ(Modifiers::option.rawValue, 2);
    EXPECT_EQ(Modifiers::control.rawValue, 4);
    EXPECT_EQ(Modifiers::command.rawValue, 8);
    EXPECT_EQ(Modifiers::function.rawValue, 16);
}

TEST(KeyComboModifiers, SetOperationsAreBitwise) {
    const Modifiers shiftCommand{Modifiers::shift, Modifiers::command};
    EXPECT_EQ(shiftCommand.rawValue, 9);
    EXPECT_EQ((Modifiers{Modifiers::command, Modifiers::shift}), shiftCommand);
    EXPECT_TRUE(Modifiers().isEmpty());
    EXPECT_TRUE(shiftCommand.contains(Modifiers::shift));
    EXPECT_FALSE(shiftCommand.contains(Modifiers::option));
    EXPECT_TRUE(Modifiers{Modifiers::shift}.isSubset(shiftCommand));
    EXPECT_TRUE(shiftCommand.isSuperset(Modifiers{Modifiers::command}));
    EXPECT_TRUE(shiftCommand.isDisjoint(Modifiers{Modifiers::option, Modifiers::control}));
    EXPECT_EQ(shiftCommand.unionWith(Modifiers::option).rawValue, 11);
    EXPECT_EQ(shiftCommand.intersection(Modifiers(3)).rawValue, 1);
    EXPECT_EQ(shiftCommand.symmetricDifference(Modifiers(3)).rawValue, 10);
    EXPECT_EQ(shiftCommand.subtracting(Modifiers::shift), Modifiers::command);
    Modifiers m;
    m.insert(Modifiers::control);
    m.update(Modifiers::function);
    EXPECT_EQ(m.rawValue, 20);
    m.remove(Modifiers::control);
    EXPECT_EQ(m, Modifiers::function);
    EXPECT_EQ(Modifiers(-5).rawValue, -5); // any raw value is kept as it is
}

struct FromAXCase {
    std::int64_t mask;
    std::int64_t expected;
};

class FromAX : public testing::TestWithParam<FromAXCase> {};

TEST_P(FromAX, MapsTheMenuItemMask) {
    EXPECT_EQ(Modifiers::fromAX(GetParam().mask).rawValue, GetParam().expected) << "mask " << GetParam().mask;
}

INSTANTIATE_TEST_SUITE_P(KeyComboModifiers, FromAX,
                         testing::Values(FromAXCase{0, 8},   // command alone
                                         FromAXCase{8, 0},   // no command: the empty set
                                         FromAXCase{1, 9},   // shift, command
                                         FromAXCase{2, 10},  // option, command
                                         FromAXCase{4, 12},  // control, command
                                         FromAXCase{16, 24}, // function, command
                                         FromAXCase{24, 16}, // function alone
                                         FromAXCase{31, 23}, // shift, option, control, function
                                         FromAXCase{32, 8},  // unknown bits are ignored
                                         FromAXCase{-1, 23}, // every bit set, bit 8 among them
                                         FromAXCase{1 << 20, 8}));

TEST(KeyComboModifiers, DisplayFollowsTheFixedGlyphOrder) {
    EXPECT_EQ(Modifiers().display(), "");
    EXPECT_TRUE(Modifiers().glyphs().empty());
    const Modifiers all{Modifiers::command, Modifiers::shift, Modifiers::option, Modifiers::control,
                        Modifiers::function};
    EXPECT_EQ(all.display(), "fn⌃⌥⇧⌘");
    EXPECT_EQ(all.glyphs(), (std::vector<std::string>{"fn", "⌃", "⌥", "⇧", "⌘"}));
    EXPECT_EQ((Modifiers{Modifiers::command, Modifiers::shift}).display(), "⇧⌘");
    EXPECT_EQ(Modifiers(64).display(), ""); // bits without a member show nothing
}

TEST(KeyCombo, DisplayAndCaps) {
    const KeyCombo saveAs(Modifiers{Modifiers::shift, Modifiers::command}, "S");
    EXPECT_EQ(saveAs.display(), "⇧⌘S");
    EXPECT_EQ(saveAs.caps(), (std::vector<std::string>{"⇧", "⌘", "S"}));
    const KeyCombo all(Modifiers(31), "X");
    EXPECT_EQ(all.display(), "fn⌃⌥⇧⌘X");
    const KeyCombo bare(Modifiers(), "F5");
    EXPECT_EQ(bare.display(), "F5");
    EXPECT_EQ(bare.caps(), (std::vector<std::string>{"F5"}));
}

struct MakeCase {
    const char* name;
    std::optional<std::string> character;
    std::optional<std::int64_t> virtualKey;
    std::optional<std::int64_t> glyph;
    std::int64_t mask;
    std::optional<std::string> key; // absent: no combo
    std::int64_t modifiers = 8;
};

class Make : public testing::TestWithParam<MakeCase> {};

TEST_P(Make, ChoosesTheKeyLabel) {
    const MakeCase& c = GetParam();
    const auto combo = KeyCombo::make(c.character, c.virtualKey, c.glyph, c.mask);
    if (!c.key) {
        EXPECT_FALSE(combo.has_value());
        return;
    }
    ASSERT_TRUE(combo.has_value());
    EXPECT_EQ(combo->key, *c.key);
    EXPECT_EQ(combo->modifiers.rawValue, c.modifiers);
}

INSTANTIATE_TEST_SUITE_P(
    KeyCombo, Make,
    testing::Values(MakeCase{"LetterUpperCased", "s", std::nullopt, std::nullopt, 1, "S", 9},
                    MakeCase{"CarriageReturnGivesWayToVirtualKey", "\r", 36, std::nullopt, 0, "↩"},
                    MakeCase{"VirtualKeyZeroGivesWayToGlyph", std::nullopt, 0, 9, 0, "↩"},
                    MakeCase{"EmptyTextAndNothingElse", "", std::nullopt, std::nullopt, 0, std::nullopt},
                    MakeCase{"NothingAtAll", std::nullopt, std::nullopt, std::nullopt, 0, std::nullopt},
                    MakeCase{"SharpSBecomesTwoLetters", "ß", std::nullopt, std::nullopt, 0, "SS"},
                    MakeCase{"LongerTextKeptWhole", "ab", std::nullopt, std::nullopt, 0, "AB"},
                    MakeCase{"AccentedLetter", "é", std::nullopt, std::nullopt, 8, "É", 0},
                    MakeCase{"DigitUnchanged", "1", std::nullopt, std::nullopt, 0, "1"},
                    MakeCase{"CommaUnchanged", ",", std::nullopt, std::nullopt, 0, ","},
                    MakeCase{"SpaceIsPrintable", " ", std::nullopt, std::nullopt, 0, " "},
                    MakeCase{"DeletePassedOver", "\x7F", 117, std::nullopt, 0, "⌦"},
                    MakeCase{"DeleteAloneGivesNothing", "\x7F", std::nullopt, std::nullopt, 0, std::nullopt},
                    MakeCase{"TabPassedOverForGlyph", "\t", std::nullopt, 2, 0, "⇥"},
                    MakeCase{"EscapePassedOver", "\x1B", 53, std::nullopt, 0, "⎋"},
                    MakeCase{"ControlFirstThenLetter",
                             "\x01"
                             "a",
                             std::nullopt, std::nullopt, 0, std::nullopt},
                    MakeCase{"CharacterBeatsVirtualKey", "a", 36, 9, 0, "A"},
                    MakeCase{"VirtualKeyBeatsGlyph", std::nullopt, 49, 9, 0, "Space"},
                    MakeCase{"UnknownVirtualKeyAndGlyph", std::nullopt, 200, 9999, 0, std::nullopt},
                    MakeCase{"LetterVirtualKeyHasNoLabel", std::nullopt, 0, std::nullopt, 0, std::nullopt},
                    MakeCase{"FunctionKey", std::nullopt, 96, std::nullopt, 24, "F5", 16},
                    MakeCase{"IllFormedFirstByteReadsAsReplacement", "\xFF", std::nullopt, std::nullopt, 0,
                             "\uFFFD"}),
    [](const testing::TestParamInfo<MakeCase>& info) { return std::string(info.param.name); });

TEST(KeyCombo, VirtualKeyTable) {
    const std::vector<std::pair<std::int64_t, std::string>> table = {
        {36, "↩"},
        {48, "⇥"},
        {49, "Space"},
        {51, "⌫"},
        {53, "⎋"},
        {76, "⌤"},
        {122, "F1"},
        {120, "F2"},
        {99, "F3"},
        {118, "F4"},
        {96, "F5"},
        {97, "F6"},
        {98, "F7"},
        {100, "F8"},
        {101, "F9"},
        {109, "F10"},
        {103, "F11"},
        {111, "F12"},
        {114, "Help"},
        {115, "↖"},
        {116, "⇞"},
        {117, "⌦"},
        {119, "↘"},
        {121, "⇟"},
        {123, "←"},
        {124, "→"},
        {125, "↓"},
        {126, "↑"},
        {platform::KeyCode::insert, "Insert"},
        {platform::KeyCode::print, "Print"},
    };
    int labelled = 0;
    for (std::int64_t code = -2; code < 300; ++code) {
        const auto key = KeyCombo::keyForVirtualKey(code);
        const auto entry =
            std::find_if(table.begin(), table.end(), [&](const auto& e) { return e.first == code; });
        if (entry == table.end()) {
            EXPECT_FALSE(key.has_value()) << "code " << code;
        } else {
            ++labelled;
            EXPECT_EQ(key, entry->second) << "code " << code;
        }
    }
    EXPECT_EQ(labelled, 30);
    EXPECT_FALSE(KeyCombo::keyForVirtualKey(105)); // F13
    EXPECT_FALSE(KeyCombo::keyForVirtualKey(71));  // Clear
}

TEST(KeyCombo, GlyphTableLabelsAllOccurInTheVirtualKeyTable) {
    const std::vector<std::pair<std::int64_t, std::string>> table = {
        {2, "⇥"},  {3, "Space"}, {5, "⌫"},   {6, "⌦"},   {9, "↩"},   {11, "⌤"},  {27, "⎋"},  {98, "⇞"},
        {99, "⇟"}, {100, "↖"},   {101, "↘"}, {104, "↑"}, {106, "↓"}, {109, "←"}, {111, "→"},
    };
    std::vector<std::string> virtualKeyLabels;
    for (std::int64_t code = 0; code < 200; ++code) {
        if (auto key = KeyCombo::keyForVirtualKey(code))
            virtualKeyLabels.push_back(*key);
    }
    int labelled = 0;
    for (std::int64_t code = -2; code < 300; ++code) {
        const auto key = KeyCombo::keyForGlyph(code);
        const auto entry =
            std::find_if(table.begin(), table.end(), [&](const auto& e) { return e.first == code; });
        if (entry == table.end()) {
            EXPECT_FALSE(key.has_value()) << "glyph " << code;
            continue;
        }
        ++labelled;
        ASSERT_EQ(key, entry->second) << "glyph " << code;
        EXPECT_NE(std::find(virtualKeyLabels.begin(), virtualKeyLabels.end(), *key), virtualKeyLabels.end());
    }
    EXPECT_EQ(labelled, 15);
}

TEST(KeyCombo, EqualityAndHashIgnoreTheOrderOfConstruction) {
    const KeyCombo a(Modifiers{Modifiers::shift, Modifiers::command}, "S");
    const KeyCombo b(Modifiers{Modifiers::command, Modifiers::shift}, "S");
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<KeyCombo>{}(a), std::hash<KeyCombo>{}(b));
    EXPECT_NE(a, KeyCombo(Modifiers::command, "S"));
    EXPECT_NE(a, KeyCombo(a.modifiers, "s"));
}

TEST(KeyComboJson, WritesModifiersThenKey) {
    const KeyCombo combo(Modifiers{Modifiers::shift, Modifiers::command}, "S");
    EXPECT_EQ(combo.toJson().dump(), R"({"modifiers":9,"key":"S"})");
}

struct JsonCase {
    const char* name;
    const char* json;
    std::optional<KeyCombo> expected;
};

class KeyComboFromJson : public testing::TestWithParam<JsonCase> {};

TEST_P(KeyComboFromJson, Reads) {
    const auto json = nlohmann::ordered_json::parse(GetParam().json);
    EXPECT_EQ(KeyCombo::fromJson(json), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    KeyComboJson, KeyComboFromJson,
    testing::Values(
        JsonCase{"InOrder", R"({"modifiers":9,"key":"S"})", KeyCombo(Modifiers(9), "S")},
        JsonCase{"AnyOrder", R"({"key":"↩","modifiers":0})", KeyCombo(Modifiers(), "↩")},
        JsonCase{"OtherKeysIgnored", R"({"x":[1,{"y":2}],"modifiers":8,"key":"F5","z":null})",
                 KeyCombo(Modifiers(8), "F5")},
        JsonCase{"NegativeRawValueKept", R"({"modifiers":-1,"key":"A"})", KeyCombo(Modifiers(-1), "A")},
        JsonCase{"LargestRawValue", R"({"modifiers":9223372036854775807,"key":"A"})",
                 KeyCombo(Modifiers(9223372036854775807), "A")},
        JsonCase{"MissingKey", R"({"modifiers":9})", std::nullopt},
        JsonCase{"MissingModifiers", R"({"key":"S"})", std::nullopt},
        JsonCase{"ModifiersAsFloat", R"({"modifiers":9.0,"key":"S"})", std::nullopt},
        JsonCase{"ModifiersAsExponent", R"({"modifiers":1e1,"key":"S"})", std::nullopt},
        JsonCase{"ModifiersAsString", R"({"modifiers":"9","key":"S"})", std::nullopt},
        JsonCase{"ModifiersAsBool", R"({"modifiers":true,"key":"S"})", std::nullopt},
        JsonCase{"ModifiersTooLarge", R"({"modifiers":18446744073709551615,"key":"S"})", std::nullopt},
        JsonCase{"KeyAsNumber", R"({"modifiers":9,"key":5})", std::nullopt},
        JsonCase{"KeyAsNull", R"({"modifiers":9,"key":null})", std::nullopt},
        JsonCase{"NotAnObject", R"([9,"S"])", std::nullopt}, JsonCase{"Null", "null", std::nullopt}),
    [](const testing::TestParamInfo<JsonCase>& info) { return std::string(info.param.name); });

TEST(KeyComboJson, RoundTrips) {
    for (const KeyCombo& combo :
         {KeyCombo(Modifiers(9), "S"), KeyCombo(Modifiers(), "Space"), KeyCombo(Modifiers(31), "fn"),
          KeyCombo(Modifiers(-7), "\"\\/\n"), KeyCombo(Modifiers(24), "SS")}) {
        EXPECT_EQ(KeyCombo::fromJson(nlohmann::ordered_json::parse(combo.toJson().dump())), combo);
    }
}

} // namespace
} // namespace pellam
