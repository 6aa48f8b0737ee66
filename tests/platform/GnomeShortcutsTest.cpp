#include "platform/linux/desktop/GnomeShortcuts.h"

#include "GnomeTestSettings.h"
#include "Log.h"
#include "platform/LogSink.h"
#include "platform/linux/AtspiKeyBinding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>
#include <tuple>

namespace pellam::platform {

// Groups as the failures of the tests show them.
static void PrintTo(const ShippedShortcuts::Shortcut& shortcut, std::ostream* out) {
    *out << '"' << shortcut.title << "\" " << shortcut.character.value_or("") << '/'
         << shortcut.virtualKey.value_or(-1) << '/' << shortcut.modifiers;
}
static void PrintTo(const ShippedShortcuts::Group& group, std::ostream* out) {
    *out << '"' << group.title << "\" " << ::testing::PrintToString(group.shortcuts) << "\n";
}

namespace {

using testing::gnomeFixtures;
using testing::GnomeTestSettings;
using testing::ScratchFolder;
using Group = ShippedShortcuts::Group;
using Shortcut = ShippedShortcuts::Shortcut;

Shortcut shortcut(const std::string& title, const std::string& accelerator) {
    const auto key = AtspiKeyBinding::parseAccelerator(accelerator);
    EXPECT_TRUE(key) << accelerator;
    return {.title = title,
            .character = key->character,
            .virtualKey = key->virtualKey,
            .modifiers = key->modifiers};
}

// The lines logged while it lives.
class LogLines {
public:
    LogLines() { Log::setSink(std::make_unique<Sink>(lines_)); }
    ~LogLines() { Log::setSink(nullptr); }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    struct Sink : LogSink {
        explicit Sink(std::vector<std::string>& lines) : lines(lines) {}
        bool isEnabled(LogLevel) const override { return true; }
        void write(LogLevel, std::string_view, std::string_view, std::string_view message) override {
            lines.emplace_back(message);
        }
        std::vector<std::string>& lines;
    };
    std::vector<std::string> lines_;
};

// The fixture's German catalogs: the window manager's and GNOME Settings' own.
class Catalogs {
public:
    Catalogs() {
        const auto messages = folder_.path() / "de" / "LC_MESSAGES";
        std::filesystem::create_directories(messages);
        for (const std::string domain : {"pellam-gnome-fixture", "gnome-control-center-2.0"}) {
            ok_ = testing::run({"msgfmt", "--output-file=" + (messages / (domain + ".mo")).string(),
                                (gnomeFixtures / (domain + ".de.po")).string()}) &&
                  ok_;
        }
    }
    bool ok() const { return ok_; }
    const std::filesystem::path& folder() const { return folder_.path(); }

private:
    ScratchFolder folder_;
    bool ok_ = true;
};

// The panel's sections: lists of one title merged, as the first titles them; hidden bindings, keys
// already shown, lists for another window manager and bindings without settings left out; the sections
// and their bindings sorted by title, custom shortcuts last; a damaged list read as far as it goes.
TEST(GnomeShortcuts, ReadsTheSectionsOfGnomeSettings) {
    const GnomeTestSettings store;
    const Catalogs catalogs;
    ASSERT_TRUE(store.ok() && catalogs.ok());
    store.setStrings("org.pellam.test.wm", "minimize", {"<Super>h"});
    const std::string base = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/";
    const char* custom = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
    for (const auto& [path, name, binding] :
         {std::tuple{"custom0/", "Terminal", "<Primary><Alt>t"},
          std::tuple{"custom1/", "Browser", "<Super>b"}, std::tuple{"custom2/", "Unbound", ""}}) {
        store.setString(custom, "name", name, (base + path).c_str());
        store.setString(custom, "command", "true", (base + path).c_str());
        store.setString(custom, "binding", binding, (base + path).c_str());
    }
    store.setStrings("org.gnome.settings-daemon.plugins.media-keys", "custom-keybindings",
                     {base + "custom0/", base + "custom1/", base + "custom2/"});

    const GnomeShortcuts reader(
        {.keybindingFolders = {gnomeFixtures / "local", gnomeFixtures / "keybindings"},
         .localeFolders = {"/nonexistent", catalogs.folder()},
         .settingsFolder = "/home/someone/.config/dconf"},
        store.values());
    const LogLines log;
    EXPECT_EQ(reader.read({"de_DE.UTF-8"}),
              (std::vector<Group>{
                  {"Fenster",
                   {shortcut("Fenster schließen", "<Alt>F4"), shortcut("Fenster verbergen", "<Super>h")}},
                  {"Navigieren",
                   {shortcut("Fenster wechseln", "<Super>Tab"), shortcut("Fenster wechseln", "<Alt>Tab"),
                    shortcut("Zur Arbeitsfläche 1 wechseln", "<Super>Home"),
                    shortcut("Übersicht anzeigen", "<Super>s")}},
                  {"Starter", {shortcut("Launch web browser", "<Super>w")}},
                  {"System",
                   {shortcut("Befehlsfenster anzeigen", "<Alt>F2"),
                    shortcut("Bildschirm sperren", "<Super>l"), shortcut("Suchen", "<Super>f")}},
                  {"Eigene Tastenkombinationen",
                   {shortcut("Browser", "<Super>b"), shortcut("Terminal", "<Primary><Alt>t")}},
              }));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("50-windows.xml"), std::string::npos) << log.lines()[0];

    // The same from a thread of its own.
    std::vector<Group> elsewhere;
    std::thread([&] { elsewhere = reader.read({"de"}); }).join();
    EXPECT_EQ(elsewhere, reader.read({"de"}));

    // Without a catalog for the language, as the lists write them.
    std::vector<std::string> titles;
    for (const auto& group : reader.read({"fr"})) {
        titles.push_back(group.title);
    }
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Launchers", "Navigation", "System", "Windows", "Custom Shortcuts"}));

    EXPECT_EQ(reader.sources(),
              (std::vector<std::filesystem::path>{gnomeFixtures / "local", gnomeFixtures / "keybindings",
                                                  "/home/someone/.config/dconf"}));
}

TEST(GnomeShortcuts, SkipsListsTooLargeToRead) {
    const GnomeTestSettings store;
    ASSERT_TRUE(store.ok());
    const ScratchFolder folder;
    std::ofstream(folder.path() / "00-large.xml") << std::string((1 << 20) + 1, ' ');
    std::filesystem::copy_file(gnomeFixtures / "keybindings" / "20-system.xml",
                               folder.path() / "20-system.xml");
    const GnomeShortcuts reader(
        {.keybindingFolders = {"/nonexistent", folder.path()}, .localeFolders = {}, .settingsFolder = {}},
        store.values());
    const LogLines log;
    EXPECT_EQ(reader.read({"en"}),
              (std::vector<Group>{
                  {"System", {shortcut("Lock screen", "<Super>l"), shortcut("Search", "<Super>f")}}}));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("00-large.xml"), std::string::npos) << log.lines()[0];
}

// Sets an environment variable while it lives.
class Environment {
public:
    Environment(const char* name, const char* value) : name_(name) {
        if (const char* was = std::getenv(name)) {
            was_ = was;
        }
        value != nullptr ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~Environment() { was_ ? ::setenv(name_, was_->c_str(), 1) : ::unsetenv(name_); }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

private:
    const char* name_;
    std::optional<std::string> was_;
};

TEST(GnomeShortcuts, FindsTheSessionsFolders) {
    {
        const Environment data("XDG_DATA_DIRS", "/opt/gnome/:relative:/usr/share:/usr/share/");
        const Environment config("XDG_CONFIG_HOME", "/tmp/config");
        const auto locations = GnomeShortcuts::environmentLocations();
        EXPECT_EQ(locations.keybindingFolders,
                  (std::vector<std::filesystem::path>{"/opt/gnome/gnome-control-center/keybindings",
                                                      "/usr/share/gnome-control-center/keybindings"}));
        EXPECT_EQ(locations.localeFolders,
                  (std::vector<std::filesystem::path>{"/opt/gnome/locale", "/usr/share/locale"}));
        EXPECT_EQ(locations.settingsFolder, "/tmp/config/dconf");
    }
    const Environment data("XDG_DATA_DIRS", nullptr);
    const Environment config("XDG_CONFIG_HOME", "relative");
    const Environment home("HOME", "/home/someone");
    const auto locations = GnomeShortcuts::environmentLocations();
    EXPECT_EQ(locations.keybindingFolders,
              (std::vector<std::filesystem::path>{"/usr/local/share/gnome-control-center/keybindings",
                                                  "/usr/share/gnome-control-center/keybindings"}));
    EXPECT_EQ(locations.localeFolders,
              (std::vector<std::filesystem::path>{"/usr/local/share/locale", "/usr/share/locale"}));
    EXPECT_EQ(locations.settingsFolder, "/home/someone/.config/dconf");
}

// The lists and schemas this system has installed, with the schemas' defaults (an empty settings store
// stands in for the user's).
TEST(GnomeShortcuts, ReadsTheInstalledLists) {
    const std::filesystem::path installed = "/usr/share/gnome-control-center/keybindings";
    GSettingsSchemaSource* schemas = g_settings_schema_source_get_default();
    std::unique_ptr<GSettingsSchema, void (*)(GSettingsSchema*)> wm(
        schemas != nullptr
            ? g_settings_schema_source_lookup(schemas, "org.gnome.desktop.wm.keybindings", TRUE)
            : nullptr,
        g_settings_schema_unref);
    if (!std::filesystem::is_directory(installed) || !wm) {
        GTEST_SKIP() << "GNOME's keybinding lists or schemas are not installed";
    }
    const std::unique_ptr<GSettingsBackend, void (*)(gpointer)> empty(g_memory_settings_backend_new(),
                                                                      g_object_unref);
    const GnomeShortcuts reader(
        {.keybindingFolders = {installed}, .localeFolders = {"/usr/share/locale"}, .settingsFolder = {}},
        GSettingsValues(nullptr, empty.get()));
    const auto holds = [](const std::vector<Group>& groups, const std::string& group,
                          const Shortcut& shortcut) {
        for (const auto& candidate : groups) {
            if (candidate.title == group) {
                return std::find(candidate.shortcuts.begin(), candidate.shortcuts.end(), shortcut) !=
                       candidate.shortcuts.end();
            }
        }
        return false;
    };
    EXPECT_TRUE(holds(reader.read({"en"}), "Navigation", shortcut("Switch to workspace 1", "<Super>Home")));
    if (std::filesystem::exists("/usr/share/locale/de/LC_MESSAGES/mutter.mo")) {
        EXPECT_TRUE(holds(reader.read({"de"}), "Navigation",
                          shortcut("Zur Arbeitsfläche 1 wechseln", "<Super>Home")));
    }
}

} // namespace
} // namespace pellam::platform
