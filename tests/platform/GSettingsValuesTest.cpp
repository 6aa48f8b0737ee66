#include "platform/linux/desktop/GSettingsValues.h"

#include "GnomeTestSettings.h"

#include <gtest/gtest.h>

namespace pellam::platform {

static void PrintTo(const GSettingsValues::Custom& custom, std::ostream* out) {
    *out << custom.name << " (" << custom.command << ") " << ::testing::PrintToString(custom.bindings);
}

namespace {

using testing::GnomeTestSettings;
using Accelerators = std::unordered_map<std::string, std::vector<std::string>>;

// A binding's accelerators as GNOME Settings reads them: every one of a list, an "s" key's one, and none
// for the empty and "disabled" ones that bind nothing.
TEST(GSettingsValues, ReadsAcceleratorsAsTheDesktopWritesThem) {
    const GnomeTestSettings store;
    ASSERT_TRUE(store.ok());
    const auto values = store.values();
    const struct {
        std::vector<std::string> list;
        std::vector<std::string> expected;
    } lists[] = {
        {{"<Super><Shift>Page_Down"}, {"<Super><Shift>Page_Down"}},
        {{"<Primary><Alt>Delete"}, {"<Primary><Alt>Delete"}},
        {{"<Super>Home", "<Alt>Tab", "<Super>Above_Tab"}, {"<Super>Home", "<Alt>Tab", "<Super>Above_Tab"}},
        {{}, {}},
        {{""}, {}},
        {{"disabled"}, {}},
        {{"", "<Super>Home", "disabled"}, {"<Super>Home"}},
    };
    for (const auto& c : lists) {
        store.setStrings("org.pellam.test.values", "list", c.list);
        EXPECT_EQ(values.accelerators("org.pellam.test.values", {"list"}),
                  (Accelerators{{"list", c.expected}}))
            << ::testing::PrintToString(c.list);
    }
    const struct {
        const char* one;
        std::vector<std::string> expected;
    } ones[] = {{"<Super>Home", {"<Super>Home"}}, {"", {}}, {"disabled", {}}};
    for (const auto& c : ones) {
        store.setString("org.pellam.test.values", "one", c.one);
        EXPECT_EQ(values.accelerators("org.pellam.test.values", {"one"}), (Accelerators{{"one", c.expected}}))
            << c.one;
    }
    // The schema's default until the store holds a value.
    EXPECT_EQ(values.accelerators("org.pellam.test.wm", {"switch-to-workspace-1", "switch-windows"}),
              (Accelerators{{"switch-to-workspace-1", {"<Super>Home"}},
                            {"switch-windows", {"<Super>Tab", "<Alt>Tab"}}}));
}

// What GIO would end the program on, or could not give accelerators, is no answer: a schema that is not
// installed, a relocatable one asked for without a path, keys it lacks or of another type.
TEST(GSettingsValues, LeavesOutWhatIsNotInstalled) {
    const GnomeTestSettings store;
    ASSERT_TRUE(store.ok());
    const auto values = store.values();
    EXPECT_EQ(values.accelerators("org.pellam.test.missing", {"list"}), Accelerators{});
    EXPECT_EQ(values.accelerators("org.pellam.test.relocatable", {"list"}), Accelerators{});
    EXPECT_EQ(values.accelerators("org.pellam.test.values", {"number", "missing", "list"}),
              (Accelerators{{"list", {}}}));
    // Nor are there custom shortcuts without their schemas.
    const std::unique_ptr<GSettingsSchemaSource, void (*)(GSettingsSchemaSource*)> none(
        g_settings_schema_source_new_from_directory("/nonexistent", nullptr, FALSE, nullptr),
        g_settings_schema_source_unref);
    EXPECT_TRUE(GSettingsValues(none.get(), store.backend()).customKeybindings().empty());
}

// Custom shortcuts in the order of their list, each path once, without paths GIO would refuse.
TEST(GSettingsValues, ReadsCustomKeybindings) {
    const GnomeTestSettings store;
    ASSERT_TRUE(store.ok());
    const std::string base = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/";
    const char* custom = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
    const std::string terminal = base + "custom0/";
    const std::string notes = base + "custom1/";
    const std::string unnamed = base + "custom2/";
    store.setString(custom, "name", "Terminal", terminal.c_str());
    store.setString(custom, "command", "kgx", terminal.c_str());
    store.setString(custom, "binding", "<Primary><Alt>t", terminal.c_str());
    store.setString(custom, "name", "Notes", notes.c_str());
    store.setString(custom, "command", "gnome-text-editor", notes.c_str());
    store.setString(custom, "command", "true", unnamed.c_str());
    store.setString(custom, "binding", "<Super>u", unnamed.c_str());
    store.setStrings("org.gnome.settings-daemon.plugins.media-keys", "custom-keybindings",
                     {notes, "relative/", base + "custom3//", terminal, unnamed, terminal});

    using Custom = GSettingsValues::Custom;
    EXPECT_EQ(
        store.values().customKeybindings(),
        (std::vector<Custom>{{"Notes", "gnome-text-editor", {}}, {"Terminal", "kgx", {"<Primary><Alt>t"}}}));
    EXPECT_EQ(store.values().customKeybindings(1), (std::vector<Custom>{{"Notes", "gnome-text-editor", {}}}));
}

} // namespace
} // namespace pellam::platform
