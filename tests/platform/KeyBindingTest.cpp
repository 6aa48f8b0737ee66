#include <gtest/gtest.h>

#include "KeyCombo.h"
#include "platform/linux/AtspiKeyBinding.h"

namespace {

using pellam::KeyCombo;
using pellam::platform::AtspiKeyBinding;

// The display form of the shortcut a key binding gives, or "" when it gives none.
std::string shown(std::string_view binding, AtspiKeyBinding::Form form = AtspiKeyBinding::Form::gtk,
                  std::string_view title = "Title") {
    auto parsed = AtspiKeyBinding::parse(binding, form, title);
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
        // ISO_Left_Tab is Tab with Shift: Ctrl+Shift+Tab whether or not the accelerator names Shift.
        {";;<Primary>ISO_Left_Tab", "⌃⇧⇥"},
        {";;<Primary><Shift>ISO_Left_Tab", "⌃⇧⇥"},
        {";;ISO_Left_Tab", "⇧⇥"},
        {";;<Primary>Tab", "⌃⇥"},
        {";;<Primary>KP_Enter", "⌃⌤"},
        {";;<Primary>Left", "⌃←"},
        {";;<Primary>Insert", "⌃Insert"},
        {";;<Shift>Print", "⇧Print"},
        {";;Help", "Help"},
        // Shortcuts windows write the modifiers in lower case, as GTK also reads them.
        {";;<control><shift>n", "⌃⇧N"},
        {";;<ctrl>question", "⌃?"},
        {";;<ctrl><alt>Page_Down", "⌃⌥⇟"},
        // Gecko names a printable key by its character, where GTK writes its key name.
        {"I;<Alt>V:Z:I;<Control>+", "⌃+"},
        {";;<Control>-", "⌃-"},
        {";;]", "]"},
        {";;<Shift>*", "⇧*"},
        {";;<Control>é", "⌃É"},
        {";;<Control>\x80", ""},
        {";;<Control>+-", ""},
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

TEST(AtspiKeyBinding, QtKeyTextBecomesTheShortcutsMenusShow) {
    struct Case {
        std::string_view text;
        std::string_view title;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"Ctrl+Shift+S", "Save As", "⌃⇧S"},
        {"Ctrl++", "Zoom In", "⌃+"},
        {"Ctrl+;", "Comment", "⌃;"},
        {"Ctrl+,", "Preferences", "⌃,"},
        {"Meta+Q", "Quit", "⌘Q"},
        {"Ctrl+Alt+Shift+Meta+Z", "All", "⌃⌥⇧⌘Z"},
        {"Alt+Right", "Next Tab", "⌥→"},
        {"Backspace", "Delete Back", "⌫"},
        {"Esc", "Stop", "⎋"},
        {"Del", "Delete", "⌦"},
        {"PgDown", "Next Page", "⇟"},
        {"Ctrl+Return", "Send", "⌃↩"},
        // Backtab is Tab with Shift.
        {"Ctrl+Backtab", "Previous Tab", "⌃⇧⇥"},
        {"Ctrl+Shift+Backtab", "Previous Tab", "⌃⇧⇥"},
        {"Ctrl+Tab", "Next Tab", "⌃⇥"},
        {"Ctrl+Num+Enter", "Send", "⌃⌤"},
        {"F1", "Help", "F1"},
        {"Ctrl+Ins", "Copy", "⌃Insert"},
        {"Shift+Print", "Screenshot", "⇧Print"},
        {"Ctrl+É", "Accent", "⌃É"},
        // A key that is not the mnemonic of the title is a shortcut.
        {"Alt+1", "Tab 2", "⌥1"},
        {"Alt+F", "Open", "⌥F"},
        // Qt's mnemonic stands in for a missing shortcut: the title's own character after "Alt+".
        {"Alt+a", "Save as", ""},
        {"Alt+F", "File", ""},
        {"Alt+é", "Préférences", ""},
        // Nothing that a single key combination could show.
        {"Ctrl+K, Ctrl+C", "Comment", ""},
        {"", "Plain", ""},
        {"Media Play", "Play", ""},
        {"F25", "Far", ""},
        {"Strg+S", "Speichern", ""},
        {"Ctrl+", "Half", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown(c.text, AtspiKeyBinding::Form::qt, c.title), c.expected)
            << c.text << " / " << c.title;
    EXPECT_EQ(AtspiKeyBinding::formOf("Qt"), AtspiKeyBinding::Form::qt);
    EXPECT_EQ(AtspiKeyBinding::formOf("gtk"), AtspiKeyBinding::Form::gtk);
}

TEST(AtspiKeyBinding, CommandIsMarkedByTheAbsenceOfItsBit) {
    EXPECT_EQ(AtspiKeyBinding::parseAccelerator("<Primary>n")->modifiers, 4 | 8);
    EXPECT_EQ(AtspiKeyBinding::parseAccelerator("<Super>n")->modifiers, 0);
    EXPECT_EQ(AtspiKeyBinding::parseAccelerator("n")->modifiers, 8);
}

} // namespace
