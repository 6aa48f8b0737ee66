#include "shell/AutostartEntry.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "AtomicFile.h"
#include "platform/fake/FakeSettingsStore.h"
#include "shell/AutostartSetup.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace pellam {
namespace {

namespace fs = std::filesystem;

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.insert(entry.path().filename().string());
    return names;
}

TEST(AutostartEntry, TurningOnWritesAValidEntryForThisProgramAndTurningOffRemovesIt) {
    test::TempDir dir;
    const AutostartEntry entry(dir / "autostart", "/opt/Pellam App/bin/pellam");
    EXPECT_FALSE(entry.enabled());
    EXPECT_EQ(entry.setEnabled(false), std::nullopt) << "nothing to remove is no failure";

    ASSERT_EQ(entry.setEnabled(true), std::nullopt) << "the folder is made on the way";
    EXPECT_EQ(entry.file(), dir / "autostart" / "org.pellam.Pellam.desktop");
    EXPECT_TRUE(entry.enabled());
    const std::string written = AtomicFile::read(entry.file()).value_or("");
    for (const char* line : {"Type=Application\n", "Name=Pellam\n", "Exec=\"/opt/Pellam App/bin/pellam\"\n",
                             "TryExec=/opt/Pellam App/bin/pellam\n", "Icon=org.pellam.Pellam\n",
                             "X-GNOME-Autostart-enabled=true\n"})
        EXPECT_NE(written.find(line), std::string::npos) << line << " in\n" << written;
    EXPECT_EQ(std::system(("desktop-file-validate '" + entry.file().string() + "'").c_str()), 0) << written;

    // Removed by hand, it is off; the switch then writes it again.
    fs::remove(entry.file());
    EXPECT_FALSE(entry.enabled());
    ASSERT_EQ(entry.setEnabled(true), std::nullopt);
    ASSERT_EQ(entry.setEnabled(false), std::nullopt);
    EXPECT_FALSE(entry.enabled());
    EXPECT_TRUE(namesIn(dir / "autostart").empty());
}

TEST(AutostartEntry, AnEntryTheSessionSkipsIsOff) {
    const std::pair<const char*, bool> cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=pellam\n", true},
        {"[Desktop Entry]\nExec=pellam\nHidden=true\n", false},
        {"[Desktop Entry]\nExec=pellam\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nExec=pellam\nX-GNOME-Autostart-enabled = false\n", false},
        {"[Desktop Entry]\nExec=pellam\nHiddenFromMenus=true\n", true},
        {"[Desktop Entry]\nExec=pellam\n[Desktop Action quit]\nHidden=true\n", true},
    };
    for (const auto& [contents, on] : cases) {
        test::TempDir dir;
        dir.write("autostart/org.pellam.Pellam.desktop", contents);
        EXPECT_EQ(AutostartEntry(dir / "autostart", "/usr/bin/pellam").enabled(), on) << contents;
    }
}

TEST(AutostartEntry, TheFolderIsXdgConfigHomeWhenAbsoluteElseUnderHome) {
    struct Case {
        std::optional<std::string> config;
        std::optional<std::string> home;
        fs::path folder;
    };
    const Case cases[] = {
        {"/x/config", "/home/u", "/x/config/autostart"},
        {std::nullopt, "/home/u", "/home/u/.config/autostart"},
        {"", "/home/u", "/home/u/.config/autostart"},
        {"x/config", "/home/u", "/home/u/.config/autostart"},
        {std::nullopt, "home/u", ""},
        {std::nullopt, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const test::ScopedEnv config("XDG_CONFIG_HOME", c.config);
        const test::ScopedEnv home("HOME", c.home);
        EXPECT_EQ(AutostartEntry::userFolder(), c.folder)
            << c.config.value_or("-") << " " << c.home.value_or("-");
    }
    // Nowhere to write: a failure, never a file in the working folder.
    const AutostartEntry nowhere({}, "/usr/bin/pellam");
    EXPECT_TRUE(nowhere.setEnabled(true));
    EXPECT_FALSE(nowhere.enabled());
}

TEST(AutostartEntry, ExecQuotesAPathWithReservedCharactersAndEscapesItForTheKeyFile) {
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/pellam", "/usr/bin/pellam"},
        {"/opt/My Apps/pellam", R"("/opt/My Apps/pellam")"},
        {"/opt/it's/pellam", R"("/opt/it's/pellam")"},
        {"/opt/a;b|c&d/pellam", R"("/opt/a;b|c&d/pellam")"},
        // Quoting escapes " ` $ and \ with a backslash; the key file then doubles every backslash.
        {"/opt/a$b/pellam", R"("/opt/a\\$b/pellam")"},
        {"/opt/a`b\"c/pellam", R"("/opt/a\\`b\\"c/pellam")"},
        {"/opt/a\\b/pellam", R"("/opt/a\\\\b/pellam")"},
        {"/opt/a\nb/pellam", R"("/opt/a\nb/pellam")"},
        // A percent sign is doubled, quoted or not: alone it starts a field code.
        {"/opt/100%/pellam", "/opt/100%%/pellam"},
        {"/opt/50% off/pellam", R"("/opt/50%% off/pellam")"},
    };
    for (const auto& [path, exec] : cases)
        EXPECT_EQ(AutostartEntry::execArgument(path), exec) << path;
}

TEST(AutostartEntry, AFailedChangeIsReportedAndLeavesTheFolderAsItWas) {
    struct Case {
        const char* what;
        const char* blocker; // made before the change
        bool on;
    };
    const Case cases[] = {
        {"the autostart folder is a file", "autostart", true},
        {"a folder has the entry's name", "autostart/org.pellam.Pellam.desktop/x", true},
        {"a folder has the entry's name", "autostart/org.pellam.Pellam.desktop/x", false},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        dir.write(c.blocker, "");
        const auto before = namesIn(dir / "autostart");
        const AutostartEntry entry(dir / "autostart", "/usr/bin/pellam");
        EXPECT_TRUE(entry.setEnabled(c.on)) << c.what;
        EXPECT_FALSE(entry.enabled()) << c.what;
        EXPECT_EQ(namesIn(dir / "autostart"), before) << c.what << ": no temporary file left";
    }
}

// The first start of an installed copy turns it on, once.
TEST(AutostartSetup, TurnsTheEntryOnAtTheFirstInstalledStartOnly) {
    enum class Entry { absent, own, blocked };
    struct Case {
        const char* what;
        bool installed;
        std::optional<bool> done;
        Entry before;
        bool onAfter;
        std::optional<bool> doneAfter;
    };
    const Case cases[] = {
        {"a build tree leaves it alone", false, std::nullopt, Entry::absent, false, std::nullopt},
        {"the first installed start turns it on", true, std::nullopt, Entry::absent, true, true},
        {"a user who turned it off keeps it off", true, true, Entry::absent, false, true},
        {"an entry of the user's own is kept", true, std::nullopt, Entry::own, true, true},
        {"a failed write is tried again next start", true, std::nullopt, Entry::blocked, false, std::nullopt},
    };
    const std::string own = "[Desktop Entry]\nType=Application\nExec=/home/u/bin/pellam --quiet\n";
    for (const auto& c : cases) {
        test::TempDir dir;
        if (c.before == Entry::own)
            dir.write("autostart/org.pellam.Pellam.desktop", own);
        if (c.before == Entry::blocked)
            dir.write("autostart", "");
        platform::FakeSettingsStore settings;
        if (c.done)
            settings.set(AutostartSetup::doneKey, *c.done);
        const AutostartEntry entry(dir / "autostart", "/usr/bin/pellam");

        AutostartSetup::run(entry, settings, [&] { return c.installed; });
        EXPECT_EQ(entry.enabled(), c.onAfter) << c.what;
        EXPECT_EQ(settings.boolean(AutostartSetup::doneKey), c.doneAfter) << c.what;
        if (c.before == Entry::own) {
            EXPECT_EQ(AtomicFile::read(entry.file()), own) << c.what;
        }
    }
}

} // namespace
} // namespace pellam
