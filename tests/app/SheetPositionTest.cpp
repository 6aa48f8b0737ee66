#include "presentation/SheetPosition.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/fake/FakeSettingsStore.h"
#include "support/ShippedTables.h"

namespace pellam {
namespace {

TEST(SheetPosition, RawValuesInPickerOrderAndBack) {
    const char* raw[] = {"center", "nearPointer", "followWindow"};
    ASSERT_EQ(SheetPosition::allCases.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const SheetPosition position(SheetPosition::allCases[i]);
        EXPECT_EQ(position.rawValue(), raw[i]);
        EXPECT_EQ(position.identifier(), raw[i]);
        EXPECT_EQ(SheetPosition::fromRawValue(raw[i]), position);
    }
    for (const char* unknown : {"", "Center", "near pointer", "left"}) {
        EXPECT_EQ(SheetPosition::fromRawValue(unknown), std::nullopt) << unknown;
    }
}

TEST(SheetPosition, CurrentFallsBackToCenter) {
    using Value = platform::SettingsStore::Value;
    const std::pair<std::optional<Value>, SheetPosition> cases[] = {
        {std::nullopt, SheetPosition::center},
        {Value(std::string("nearPointer")), SheetPosition::nearPointer},
        {Value(std::string("followWindow")), SheetPosition::followWindow},
        {Value(std::string("center")), SheetPosition::center},
        {Value(std::string("")), SheetPosition::center},
        {Value(std::string("topLeft")), SheetPosition::center},
        {Value(true), SheetPosition::center},
    };
    for (const auto& [stored, expected] : cases) {
        platform::FakeSettingsStore settings;
        if (stored) {
            settings.set("sheetPosition", *stored);
        }
        EXPECT_EQ(SheetPosition::current(settings), expected) << SheetPosition(expected).rawValue();
    }

    // A stored value hides the registered fallback.
    platform::FakeSettingsStore settings;
    settings.registerDefaults({{"sheetPosition", std::string("followWindow")}});
    EXPECT_EQ(SheetPosition::current(settings), SheetPosition::followWindow);
    settings.set("sheetPosition", std::string("nearPointer"));
    EXPECT_EQ(SheetPosition::current(settings), SheetPosition::nearPointer);
}

// The texts are looked up by their English wording: a key that differs from the table's by a letter
// would show English in every language.
TEST(SheetPosition, LabelsAndExplanationsAreTranslated) {
    test::ShippedTables tables;

    EXPECT_EQ(SheetPosition(SheetPosition::center).label(), "Center of screen");
    EXPECT_EQ(
        SheetPosition(SheetPosition::followWindow).explanation(),
        "The shortcut sheet appears over the frontmost window, so it stays with what you are working on.");

    for (SheetPosition::Case value : SheetPosition::allCases) {
        const SheetPosition position(value);
        tables.use("en");
        const std::string label = position.label();
        const std::string explanation = position.explanation();
        tables.use("de");
        EXPECT_NE(position.label(), label) << position.rawValue();
        EXPECT_NE(position.explanation(), explanation) << position.rawValue();
    }
    EXPECT_EQ(SheetPosition(SheetPosition::nearPointer).label(), "Beim Mauszeiger");
}

} // namespace
} // namespace pellam
