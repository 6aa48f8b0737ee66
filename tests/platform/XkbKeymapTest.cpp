#include "platform/linux/XkbKeymap.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace pellam::platform {
namespace {

// X key codes of the keys used here.
constexpr std::uint32_t keyA = 38, keyY = 29, key1 = 10, keySemicolon = 47, keyGrave = 49;

TEST(XkbKeymap, ShortcutsKnowAKeyByItsLatinTextWhenTheActiveLayoutHasNone) {
    struct Case {
        const char* layouts;
        std::uint32_t active;
        std::uint32_t key;
        std::optional<std::string> text;
    };
    const std::vector<Case> cases{
        {"us,ru", 1, keyA, "a"},
        {"us,ru", 1, keySemicolon, ";"},
        {"us,ru", 0, keyA, "a"},
        {"ru,us", 0, keyA, "a"},
        {"us,gr", 1, keyA, "a"},
        {"us,il", 1, keyA, "a"},
        // The first layout that has one, not the next one.
        {"de,ru,us", 1, keyY, "z"},
        // A Latin text of the active layout is its own, whatever the others say.
        {"us,de", 1, keyY, "z"},
        {"us,ru", 1, key1, "1"},
        // No layout with a Latin text: the active one's own.
        {"ru", 0, keyA, "ф"},
        {"fr", 0, keyGrave, "²"},
    };
    for (const auto& c : cases) {
        const auto keymap = XkbKeymap::compile({c.layouts, "", ""});
        ASSERT_TRUE(keymap) << c.layouts;
        EXPECT_EQ(XkbKeymap::shortcutText(keymap->get(), c.key, c.active), c.text)
            << c.layouts << " (" << c.active << "), key " << c.key;
    }
}

TEST(XkbKeymap, ADeadKeyOfTheOnlyLayoutHasNoText) {
    const auto keymap = XkbKeymap::compile({"de", "", ""});
    ASSERT_TRUE(keymap);
    EXPECT_EQ(XkbKeymap::shortcutText(keymap->get(), keyGrave, 0), std::nullopt);
    EXPECT_EQ(XkbKeymap::shortcutText(nullptr, keyA, 0), std::nullopt);
}

} // namespace
} // namespace pellam::platform
