#include <gtest/gtest.h>

#include "KeyCombo.h"
#include "platform/linux/AtspiKeyBinding.h"

namespace {

using pellam::KeyCombo;
using pellam::platform::AtspiKeyBinding;

// The display form of the shortcut a key binding gives, or "" when it gives none.
std::string shown(std::string_view binding) {
    auto parsed = AtspiKeyBinding::parse(binding);
    if (!parsed)
        return "";
    auto combo = KeyCombo::make(parsed->character, parsed->virtualKey, std::nullopt, parsed->modifiers);
    return combo ? combo->display() : "";
}

TEST(AtspiKeyBinding, AcceleratorsBecomeTheShortcutsMenusShow) {
    const std::vector<std::pair<std::string_view, std::string>> cases = {
        {"n;<Alt>f:n;<Primary>n", "⌃N"},
        {";;<Control><Shift>s", "⌃⇧S"},
        {";;<Alt>F4", "⌥F4"},
        {";;<Super>q", "⌘Q"},
        {";;<Primary><Alt><Shift><Super>z", "⌃⌥⇧⌘Z"},
        {";;<Primary>comma", "⌃,"},
        {";;<Primary>bracketleft", "⌃["},
        {";;<Primary>plus", "⌃+"},
        {";;<Primary>1", "⌃1"},
        {";;<Primary>eacute", "⌃É"},
        {";;<Primary>ssharp", "⌃SS"},
        {";;F5", "F5"},
        {";;<Primary>Page_Up", "⌃⇞"},
        {";;<Primary>Prior", "⌃⇞"},
        {";;Delete", "⌦"},
        {";;<Primary>BackSpace", "⌃⌫"},
        {";;<Primary>Return", "⌃↩"},
        {";;<Primary>KP_Enter", "⌃⌤"},
        {";;<Primary>Left", "⌃←"},
        // No accelerator: a mnemonic alone is no shortcut.
        {"f;<Alt>f;", ""},
        {"", ""},
        {"no fields", ""},
        {";;<Primary>", ""},
        {";;<Hyper>x", ""},
        {";;<Primary>NoSuchKey", ""},
    };
    for (const auto& [binding, expected] : cases)
        EXPECT_EQ(shown(binding), expected) << binding;
}

TEST(AtspiKeyBinding, CommandIsMarkedByTheAbsenceOfItsBit) {
    EXPECT_EQ(AtspiKeyBinding::parseAccelerator("<Primary>n")->modifiers, 4 | 8);
    EXPECT_EQ(AtspiKeyBinding::parseAccelerator("<Super>n")->modifiers, 0);
    EXPECT_EQ(AtspiKeyBinding::parseAccelerator("n")->modifiers, 8);
}

} // namespace
