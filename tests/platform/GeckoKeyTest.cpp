#include "platform/linux/bundles/GeckoKey.h"
#include "KeyCombo.h"

#include <gtest/gtest.h>

#include <string>

namespace pellam::platform {
namespace {

std::string shown(std::string_view key, std::string_view keycode, std::string_view modifiers) {
    const auto binding = GeckoKey::binding(key, keycode, modifiers);
    if (!binding)
        return "";
    const auto combo =
        KeyCombo::make(binding->character, binding->virtualKey, std::nullopt, binding->modifiers);
    return combo ? combo->display() : "";
}

TEST(GeckoKey, KeysBecomeTheShortcutsMenusShow) {
    const struct {
        std::string_view key, keycode, modifiers;
        std::string expected;
    } cases[] = {
        {"O", "", "accel", "⌃O"},
        {"o", "", "accel", "⌃O"},
        {"Z", "", "accel,shift", "⌃⇧Z"},
        {"r", "", "accel, shift", "⌃⇧R"},
        {"+", "", "accel", "⌃+"},
        {"-", "", "accel", "⌃-"},
        {"0", "", "accel", "⌃0"},
        {"[", "", "", "["},
        {"\\", "", "", "\\"},
        {"é", "", "control", "⌃É"},
        {"1", "", "alt", "⌥1"},
        {"I", "", "accel,alt", "⌃⌥I"},
        {"S", "", "control,shift,alt,meta", "⌃⌥⇧⌘S"},
        {"Q", "", "os", "⌘Q"},
        {"D", "", "alt control", "⌃⌥D"},
        // The key wins over the key code, as in Gecko.
        {"W", "VK_F4", "accel", "⌃W"},
        {"", "VK_F5", "", "F5"},
        {"", "VK_F5", "accel", "⌃F5"},
        {"", "VK_F1", "", "F1"},
        {"", "VK_F12", "shift", "⇧F12"},
        {"", "vk_f2", "", "F2"},
        {"", "VK_DELETE", "accel,shift", "⌃⇧⌦"},
        {"", "VK_BACK", "", "⌫"},
        {"", "VK_RETURN", "accel", "⌃↩"},
        {"", "VK_TAB", "control,shift", "⌃⇧⇥"},
        {"", "VK_PAGE_UP", "accel", "⌃⇞"},
        {"", "VK_PAGE_DOWN", "", "⇟"},
        {"", "VK_HOME", "alt", "⌥↖"},
        {"", "VK_END", "alt", "⌥↘"},
        {"", "VK_LEFT", "alt", "⌥←"},
        {"", "VK_ESCAPE", "shift", "⇧⎋"},
        {"", "VK_INSERT", "accel", "⌃Insert"},
        {"", "VK_A", "accel", "⌃A"},
        {"", "VK_F", "", "F"},
        {"", "VK_ADD", "accel", "⌃+"},
        // Modifiers before "any" are optional: the key alone works.
        {"1", "", "shift any", "1"},
        {"1", "", "any shift", "⇧1"},
        // Nothing a menu could show.
        {"", "", "accel", ""},
        {"", "", "", ""},
        {"ab", "", "accel", ""},
        {"&closeCmd.key;", "", "accel", ""},
        {"", "VK_F13", "", ""},
        {"", "VK_F24", "", ""},
        {"", "VK_F25", "", ""},
        {"", "VK_NO_SUCH_KEY", "", ""},
        {"", "F5", "", ""},
        {"S", "", "altgr", ""},
        {"S", "", "accel,hyper", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown(c.key, c.keycode, c.modifiers), c.expected)
            << "'" << c.key << "' '" << c.keycode << "' '" << c.modifiers << "'";
}

} // namespace
} // namespace pellam::platform
