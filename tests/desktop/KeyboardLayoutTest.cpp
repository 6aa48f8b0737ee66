#include "platform/linux/XkbKeyboardLayout.h"

#include <gtest/gtest.h>

#include "support/KeyboardGroup.h"
#include "support/WaitFor.h"

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

namespace pellam::platform {
namespace {

using namespace std::chrono_literals;

// Sets the server's layout and puts the U.S. one back at the end: the desktop is shared.
class ServerLayout {
public:
    explicit ServerLayout(const std::string& layout) { set(layout); }
    ~ServerLayout() { set("us"); }
    static void set(const std::string& layout) {
        EXPECT_EQ(std::system(("setxkbmap -layout " + layout).c_str()), 0) << layout;
    }
};

struct Case {
    std::int64_t macKeyCode;
    std::optional<std::string> text;
    const char* key;
};

void expectTexts(XkbKeyboardLayout& layout, const std::vector<Case>& cases, const char* name) {
    for (const auto& c : cases) {
        EXPECT_EQ(layout.text(c.macKeyCode), c.text) << name << ": " << c.key;
    }
}

TEST(KeyboardLayoutTest, TextFollowsTheServersLayoutAsItChanges) {
    ServerLayout us("us");
    XkbKeyboardLayout layout;
    const std::vector<Case> usKeys{
        {0, "a", "A"},
        {6, "z", "Z"},
        {16, "y", "Y"},
        {18, "1", "1"},
        {27, "-", "minus"},
        {50, "`", "grave"},
        {43, ",", "comma"},
        {36, "\r", "Return"},
        {49, " ", "Space"},
        {56, std::nullopt, "Shift"},
        {63, std::nullopt, "fn"},
        {96, std::nullopt, "F5"},
        {-1, std::nullopt, "out of range"},
    };
    expectTexts(layout, usKeys, "us");

    // The same object sees the new layout.
    ServerLayout::set("de");
    const std::vector<Case> deKeys{
        {0, "a", "A"},
        {6, "y", "the key of Z"},
        {16, "z", "the key of Y"},
        {27, "ß", "the key of minus"},
        {41, "ö", "the key of semicolon"},
        {50, std::nullopt, "the key of grave: dead circumflex"},
        {24, std::nullopt, "the key of equal: dead acute"},
        {10, "<", "ISO key"},
    };
    expectTexts(layout, deKeys, "de");

    ServerLayout::set("us");
    expectTexts(layout, usKeys, "us again");
}

// Russian is active as a Russian user has it all day: the layout list "us,ru", the second one locked.
TEST(KeyboardLayoutTest, UnderALayoutWithoutLatinLettersKeysAreKnownByTheirLatinText) {
    struct Restore {
        ~Restore() { std::system("setxkbmap -layout us"); }
    } restore;
    ASSERT_EQ(std::system("setxkbmap -layout us,ru"), 0);
    XkbKeyboardLayout layout;
    EXPECT_EQ(layout.text(44), "/");
    ASSERT_TRUE(test::KeyboardGroup::lock(1));
    // The slash key is the period in the Russian layout, a Latin text of its own.
    EXPECT_TRUE(test::waitFor([&] { return layout.text(44) == "."; }, 2s));
    const std::vector<Case> ruKeys{
        {0, "a", "A (ф)"},
        {41, ";", "semicolon (ж)"},
        {50, "`", "grave (ё)"},
        {18, "1", "1"},
    };
    expectTexts(layout, ruKeys, "ru");
}

TEST(KeyboardLayoutTest, WithoutAServerEveryKeyIsAbsent) {
    XkbKeyboardLayout layout(":999");
    EXPECT_EQ(layout.text(0), std::nullopt);
}

} // namespace
} // namespace pellam::platform
