#include "platform/linux/XkbSessionNames.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace pellam::platform {
namespace {

std::string describe(const std::optional<XkbKeymap::Names>& names) {
    if (!names) {
        return "none";
    }
    return names->layout + " | " + names->variant + " | " + names->options;
}

TEST(XkbSessionNames, ReadsEachDesktopsKeyboardSettings) {
    struct Case {
        const char* name;
        std::optional<XkbKeymap::Names> read;
        const char* expected;
    };
    const Case cases[] = {
        // GNOME, as `gsettings get org.gnome.desktop.input-sources sources` / `xkb-options` print them.
        {"GNOME: layouts with a variant, and options",
         XkbSessionNames::gnome("[('xkb', 'us'), ('xkb', 'de+nodeadkeys')]",
                                "['ctrl:nocaps', 'compose:ralt']"),
         "us,de | ,nodeadkeys | ctrl:nocaps,compose:ralt"},
        {"GNOME: an input method over a layout is no layout",
         XkbSessionNames::gnome("[('ibus', 'anthy'), ('xkb', 'jp')]", "@as []"), "jp |  | "},
        {"GNOME: nothing set (the system's default applies)", XkbSessionNames::gnome("@a(ss) []", "@as []"),
         "none"},
        // KDE Plasma's kxkbrc.
        {"KDE: the Layout group",
         XkbSessionNames::kde("[$Version]\nupdate_info=kxkb.upd:remove-empty-lists\n\n[Layout]\n"
                              "DisplayNames=,\nLayoutList=us,fr\nOptions=grp:alt_shift_toggle,ctrl:swapcaps\n"
                              "ResetOldOptions=true\nUse=true\nVariantList=,oss\n"),
         "us,fr | ,oss | grp:alt_shift_toggle,ctrl:swapcaps"},
        {"KDE: not in use", XkbSessionNames::kde("[Layout]\nLayoutList=de\nUse=false\n"), "none"},
        {"KDE: empty variants are none", XkbSessionNames::kde("[Layout]\nLayoutList=de,us\nVariantList=,\n"),
         "de,us |  | "},
        {"KDE: other groups do not count", XkbSessionNames::kde("[Other]\nLayoutList=de\n"), "none"},
        // Sway's config: blocks and one-line commands, for every input or for keyboards; devices of their
        // own, other blocks and comments are not the session's layout.
        {"Sway: a keyboard block",
         XkbSessionNames::sway(
             "bar {\n  colors {\n    xkb_layout fake\n  }\n}\n"
             "input type:keyboard {\n    xkb_layout \"de,us\"\n    xkb_variant nodeadkeys,\n"
             "    xkb_options ctrl:nocaps # the caps key\n}\n"
             "input \"1:1:AT_Translated_Set_2_keyboard\" {\n    xkb_layout fr\n}\n"),
         "de,us | nodeadkeys, | ctrl:nocaps"},
        {"Sway: one-line commands for every input",
         XkbSessionNames::sway(
             "# input * xkb_layout gb\ninput * xkb_layout es\ninput * xkb_options 'lv3:ralt_switch'\n"),
         "es |  | lv3:ralt_switch"},
        {"Sway: no layout", XkbSessionNames::sway("output * bg #000000 solid_color\n"), "none"},
        {"Sway: options alone keep the default layout",
         XkbSessionNames::sway("input type:keyboard {\n    xkb_options ctrl:nocaps\n}\n"),
         "us |  | ctrl:nocaps"},
        // Debian's /etc/default/keyboard, as the installer writes it.
        {"System: keyboard file",
         XkbSessionNames::system("# KEYBOARD CONFIGURATION FILE\nXKBMODEL=\"pc105\"\nXKBLAYOUT=\"fr\"\n"
                                 "XKBVARIANT=\"\"\nXKBOPTIONS=\"compose:ralt\"\nBACKSPACE=\"guess\"\n"),
         "fr |  | compose:ralt"},
        {"System: no layout", XkbSessionNames::system("XKBMODEL=pc105\n"), "none"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(describe(c.read), c.expected) << c.name;
    }
}

TEST(XkbSessionNames, ReadsTheEnvironmentEveryCompositorHonours) {
    std::map<std::string, std::string> variables = {{"XKB_DEFAULT_LAYOUT", "de"},
                                                    {"XKB_DEFAULT_OPTIONS", "ctrl:nocaps"}};
    const auto lookup = [&variables](const char* name) -> const char* {
        const auto found = variables.find(name);
        return found == variables.end() ? nullptr : found->second.c_str();
    };
    EXPECT_EQ(describe(XkbSessionNames::environment(lookup)), "de |  | ctrl:nocaps");
    variables.erase("XKB_DEFAULT_LAYOUT");
    EXPECT_EQ(describe(XkbSessionNames::environment(lookup)), "none");
}

TEST(XkbSessionNames, WhatADesktopStoresCompilesToAKeymap) {
    const auto names = XkbSessionNames::gnome("[('xkb', 'us'), ('xkb', 'de+nodeadkeys')]", "['ctrl:nocaps']");
    ASSERT_TRUE(names);
    EXPECT_TRUE(XkbKeymap::compile(*names));
}

} // namespace
} // namespace pellam::platform
