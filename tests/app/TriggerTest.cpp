#include "trigger/TriggerMode.h"
#include "trigger/TriggerModifier.h"

#include "platform/fake/FakeSettingsStore.h"

#include <gtest/gtest.h>

#include "support/ShippedTables.h"

namespace pellam {
namespace {

using platform::FakeSettingsStore;

TEST(TriggerTest, StoredChoicesAndTheirFallbacks) {
    struct Case {
        std::optional<platform::SettingsStore::Value> stored;
        TriggerModifier expected;
    };
    // Anything unreadable falls back to Control: Super alone opens the desktop's launcher. Fn ("globe")
    // never reaches programs here, so a stored choice of it falls back too.
    const Case modifiers[] = {
        {std::nullopt, TriggerModifier::control},         {std::string("command"), TriggerModifier::command},
        {std::string("option"), TriggerModifier::option}, {std::string("control"), TriggerModifier::control},
        {std::string("globe"), TriggerModifier::control}, {std::string("Command"), TriggerModifier::control},
        {std::string(""), TriggerModifier::control},      {1.0, TriggerModifier::control},
    };
    for (std::size_t i = 0; i < std::size(modifiers); ++i) {
        FakeSettingsStore settings;
        if (modifiers[i].stored) {
            settings.set("triggerModifier", *modifiers[i].stored);
        }
        EXPECT_EQ(TriggerModifier::current(settings), modifiers[i].expected) << "case " << i;
    }

    const std::pair<std::optional<std::string>, TriggerMode> modes[] = {
        {std::nullopt, TriggerMode::hold},
        {"hold", TriggerMode::hold},
        {"doubleTap", TriggerMode::doubleTap},
        {"doubletap", TriggerMode::hold},
    };
    for (const auto& [stored, expected] : modes) {
        FakeSettingsStore settings;
        if (stored) {
            settings.set("triggerMode", *stored);
        }
        EXPECT_EQ(TriggerMode::current(settings), expected) << stored.value_or("(absent)");
    }
}

TEST(TriggerTest, RawValuesRoundTrip) {
    for (const auto value : TriggerModifier::allCases) {
        EXPECT_EQ(TriggerModifier::fromRawValue(TriggerModifier(value).rawValue()), TriggerModifier(value));
    }
    for (const auto value : TriggerMode::allCases) {
        EXPECT_EQ(TriggerMode::fromRawValue(TriggerMode(value).identifier()), TriggerMode(value));
    }
    EXPECT_FALSE(TriggerModifier::fromRawValue("fn"));
    EXPECT_FALSE(TriggerModifier::fromRawValue("globe"));
    EXPECT_FALSE(TriggerMode::fromRawValue("Hold"));
}

TEST(TriggerTest, FlagsAndOtherModifiers) {
    using Flags = std::vector<std::uint64_t>;
    const std::tuple<TriggerModifier, std::uint64_t, Flags> cases[] = {
        {TriggerModifier::command, 0x100000, {0x80000, 0x40000}},
        {TriggerModifier::option, 0x80000, {0x100000, 0x40000}},
        {TriggerModifier::control, 0x40000, {0x100000, 0x80000}},
    };
    for (const auto& [modifier, flag, others] : cases) {
        EXPECT_EQ(modifier.flag(), flag) << modifier.rawValue();
        EXPECT_EQ(modifier.otherModifierFlags(), others) << modifier.rawValue();
    }
}

class TriggerTextTest : public testing::Test {
protected:
    test::ShippedTables tables;
};

TEST_F(TriggerTextTest, NamesAndHintsUseTheDesktopsWords) {
    const std::tuple<const char*, TriggerModifier, const char*, const char*> cases[] = {
        {"en", TriggerModifier::command, "Super", "Hold Super to see shortcuts"},
        {"en", TriggerModifier::option, "Alt", "Hold Alt to see shortcuts"},
        {"en", TriggerModifier::control, "Control", "Hold Control to see shortcuts"},
        {"de", TriggerModifier::control, "Strg", "Strg gedrückt halten, um Tastenkürzel zu sehen"},
    };
    for (const auto& [language, modifier, name, hint] : cases) {
        tables.use(language);
        EXPECT_EQ(modifier.name(), name) << language;
        EXPECT_EQ(TriggerMode(TriggerMode::hold).hint(modifier), hint) << language;
    }

    tables.use("en");
    EXPECT_EQ(TriggerMode(TriggerMode::doubleTap).hint(TriggerModifier::option),
              "Double-tap and hold Alt to see shortcuts");
    tables.use("de");
    EXPECT_EQ(TriggerMode(TriggerMode::doubleTap).hint(TriggerModifier::command),
              "Super zweimal drücken und halten, um Tastenkürzel zu sehen");
}

} // namespace
} // namespace pellam
