#include "platform/linux/DesktopEntry.h"
#include "platform/linux/DesktopEntries.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <thread>

namespace pellam::platform {
namespace {

constexpr const char* editor = R"(# a comment
[Desktop Entry]
Type=Application
Name=Text Editor
Name[de]=Texteditor
Name[de_CH]=Texteditor (Schweiz)
Name[sr@latin]=Uređivač
Icon = accessories-text-editor
Exec=env GDK_BACKEND=x11 "/opt/Text Editor/bin/editor" %U
StartupWMClass=Org.Example.Editor
Comment=Line one\nline two\sand \\ more
Name=Ignored, the first one counts

[Desktop Action new-window]
Name=New Window
Exec=other
)";

TEST(DesktopEntryTest, ReadsTheDesktopEntryGroup) {
    const auto entry = DesktopEntry::parse(editor, "org.example.Editor");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->id(), "org.example.Editor");
    EXPECT_EQ(entry->icon(), "accessories-text-editor");
    EXPECT_EQ(entry->startupWMClass(), "Org.Example.Editor");
    EXPECT_EQ(entry->program(), "editor");

    struct Case {
        std::vector<std::string> locales;
        const char* name;
    };
    const Case names[] = {
        {{}, "Text Editor"},
        {{""}, "Text Editor"},
        {{"C"}, "Text Editor"},
        {{"de_DE.UTF-8"}, "Texteditor"},
        {{"de_CH.UTF-8@euro"}, "Texteditor (Schweiz)"},
        {{"de"}, "Texteditor"},
        {{"sr_RS@latin"}, "Uređivač"},
        {{"fr_FR.UTF-8"}, "Text Editor"},
        // The first language the entry has a name in; the untranslated name only after all of them.
        {{"fr_FR", "de_AT", "sr"}, "Texteditor"},
        {{"sr_RS@latin", "de"}, "Uređivač"},
    };
    for (const auto& c : names) {
        EXPECT_EQ(entry->name(c.locales), c.name) << testing::PrintToString(c.locales);
    }
}

TEST(DesktopEntryTest, RejectsWhatIsNotAnApplication) {
    const char* rejected[] = {
        "Name=No group\nType=Application\n",
        "[Desktop Entry]\nType=Link\nName=A link\n",
        "[Desktop Entry]\nType=Application\nName=Deleted\nHidden=true\n",
        "[Desktop Action x]\nType=Application\nName=Wrong group\n",
    };
    for (const auto* text : rejected) {
        EXPECT_FALSE(DesktopEntry::parse(text, "x")) << text;
    }
    EXPECT_FALSE(DesktopEntry::load("/nonexistent/x.desktop", "x"));
}

TEST(DesktopEntryTest, MatchesByWindowClassThenProgramAndEarlierFoldersWin) {
    test::TempDir home;
    test::TempDir system;
    system.write("applications/org.example.Editor.desktop", editor);
    system.write("applications/vendor/viewer.desktop",
                 "[Desktop Entry]\nType=Application\nName=System Viewer\nExec=/usr/bin/viewer\n");
    home.write("applications/vendor-viewer.desktop",
               "[Desktop Entry]\nType=Application\nName=My Viewer\nExec=viewer --x\n");
    DesktopEntries entries({home.path(), system.path()});

    // StartupWMClass matches the class or the instance, whatever the case.
    EXPECT_EQ(entries.match({.windowClass = "org.example.editor", .executable = "other"})->id(),
              "org.example.Editor");
    EXPECT_EQ(entries.match({.windowClass = "Something", .windowInstance = "org.example.EDITOR"})->id(),
              "org.example.Editor");
    // Without a class match, the program's file name.
    EXPECT_EQ(
        entries.match({.windowClass = "Editor2", .windowInstance = "editor2", .executable = "editor"})->id(),
        "org.example.Editor");
    // The id of a file in a subfolder joins the folders with "-"; the user's own entry hides the system's.
    const auto viewer =
        entries.match({.windowClass = "Viewer", .windowInstance = "viewer", .executable = "python3"});
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->id(), "vendor-viewer");
    EXPECT_EQ(viewer->name({}), "My Viewer");
    const DesktopEntries::Identity unknown{
        .windowClass = "Unknown", .windowInstance = "unknown", .executable = "unknown"};
    EXPECT_FALSE(entries.match(unknown));

    // An entry installed later is found.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    home.write("applications/unknown.desktop",
               "[Desktop Entry]\nType=Application\nName=Now known\nExec=unknown\n");
    EXPECT_EQ(entries.match(unknown)->name({}), "Now known");
}

TEST(DesktopEntryTest, TellsWhetherAnEntryStartsTheProgramPlainly) {
    struct Case {
        const char* lines;
        bool displayed;
        bool plain;
    };
    const Case cases[] = {
        {"Exec=mousepad %U", true, true},
        {"Exec=mousepad --preferences", true, false},
        {"Exec=env GDK_BACKEND=x11 \"/opt/My Pad/pad\" %F %i %c %k", true, true},
        // "%%" is a literal percent sign, an argument of its own.
        {"Exec=pad %%", true, false},
        {"Exec=pad %U\nNoDisplay=true", false, true},
    };
    for (const auto& c : cases) {
        const auto entry = DesktopEntry::parse(
            std::string("[Desktop Entry]\nType=Application\nName=Pad\n") + c.lines, "pad");
        ASSERT_TRUE(entry) << c.lines;
        EXPECT_EQ(entry->displayed(), c.displayed) << c.lines;
        EXPECT_EQ(entry->plainExec(), c.plain) << c.lines;
    }
}

TEST(DesktopEntryTest, MatchesAsTheDesktopDoesAndNamesAProgramByItsMainEntry) {
    test::TempDir data;
    const auto entry = [&](const std::string& id, const std::string& lines) {
        data.write("applications/" + id + ".desktop",
                   "[Desktop Entry]\nType=Application\nName=" + id + "\n" + lines + "\n");
    };
    // Like mousepad: the main entry, its settings dialog and a hidden helper start the same program, and
    // both others sort before the main entry.
    entry("org.example.pad", "Exec=pad %U\nStartupWMClass=PadWindow");
    entry("org.example.pad-settings", "Exec=pad --preferences\nStartupWMClass=PadWindow");
    entry("org.example.pad-helper", "Exec=/usr/bin/pad %F\nNoDisplay=true\nStartupWMClass=PadWindow");
    // A window class that is one entry's StartupWMClass and another entry's id.
    entry("org.example.Draw", "Exec=draw %F\nStartupWMClass=sketch");
    entry("sketch", "Exec=sketch");
    // A settings dialog whose program has no main entry.
    entry("org.example.tool-settings", "Exec=tool --preferences");
    DesktopEntries entries({data.path()});

    struct Case {
        const char* what;
        DesktopEntries::Identity identity;
        const char* id; // null: no entry
    };
    const Case cases[] = {
        {"id on the window", {.desktopIDs = {"org.example.pad"}, .windowClass = "Other"}, "org.example.pad"},
        {"id on the window over StartupWMClass and the main entry",
         {.desktopIDs = {"org.example.pad-settings"}, .windowClass = "PadWindow"},
         "org.example.pad-settings"},
        {"KDE's desktop file name, after an id of no entry",
         {.desktopIDs = {"org.example.gone", "org.example.Draw.desktop"}, .windowClass = "PadWindow"},
         "org.example.Draw"},
        {"an id of no entry falls through",
         {.desktopIDs = {"org.example.gone"}, .windowClass = "PadWindow"},
         "org.example.pad"},
        {"StartupWMClass: the main entry", {.windowClass = "padwindow"}, "org.example.pad"},
        {"StartupWMClass by the instance",
         {.windowClass = "X", .windowInstance = "PADWINDOW"},
         "org.example.pad"},
        {"StartupWMClass over an id equal to the class",
         {.windowClass = "Sketch", .windowInstance = "sketch"},
         "org.example.Draw"},
        {"id equal to the class, whatever the case",
         {.windowClass = "ORG.EXAMPLE.DRAW", .executable = "pad"},
         "org.example.Draw"},
        {"last part of a reverse-DNS id", {.windowClass = "Pad"}, "org.example.pad"},
        {"not the last part with more after it", {.windowClass = "Tool"}, nullptr},
        {"executable: the main entry", {.windowClass = "Unrelated", .executable = "pad"}, "org.example.pad"},
        {"instance as the program",
         {.windowClass = "Unrelated", .windowInstance = "draw"},
         "org.example.Draw"},
        {"programs compare exactly", {.windowClass = "Unrelated", .executable = "PAD"}, nullptr},
        {"nothing known", {}, nullptr},
    };
    for (const auto& c : cases) {
        const auto found = entries.match(c.identity);
        EXPECT_EQ(found ? found->id() : "(none)", c.id ? c.id : "(none)") << c.what;
    }
}

TEST(DesktopEntryTest, DataDirectoriesFollowTheEnvironment) {
    struct Case {
        const char* dataHome;
        const char* dataDirs;
        std::vector<std::filesystem::path> expected;
    };
    const Case cases[] = {
        {"/data/home", "/a:/b", {"/data/home", "/a", "/b"}},
        {nullptr, nullptr, {"/home/u/.local/share", "/usr/local/share", "/usr/share"}},
        {"relative", "/a::relative:/b", {"/home/u/.local/share", "/a", "/b"}},
    };
    const auto optional = [](const char* value) {
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    for (const auto& c : cases) {
        test::ScopedEnv home("HOME", "/home/u");
        test::ScopedEnv dataHome("XDG_DATA_HOME", optional(c.dataHome));
        test::ScopedEnv dataDirs("XDG_DATA_DIRS", optional(c.dataDirs));
        EXPECT_EQ(DesktopEntries::dataDirectories(), c.expected) << (c.dataHome ? c.dataHome : "(unset)");
    }
}

TEST(DesktopEntryTest, NamesFollowTheLanguagesTheDesktopShows) {
    struct Case {
        const char* language;
        const char* all;
        const char* lang;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", {"de_DE.UTF-8"}},
        {nullptr, "fr_FR.UTF-8", "de_DE.UTF-8", {"fr_FR.UTF-8"}},
        // LANGUAGE, when set, is the whole list: the messages locale does not follow it.
        {"sr@latin:de::en", nullptr, "ja_JP.UTF-8", {"sr@latin", "de", "en"}},
        {"", nullptr, "ja_JP.UTF-8", {"ja_JP.UTF-8"}},
        {nullptr, nullptr, nullptr, {}},
    };
    const auto optional = [](const char* value) {
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    for (const auto& c : cases) {
        test::ScopedEnv language("LANGUAGE", optional(c.language));
        test::ScopedEnv all("LC_ALL", optional(c.all));
        test::ScopedEnv messages("LC_MESSAGES", std::nullopt);
        test::ScopedEnv lang("LANG", optional(c.lang));
        EXPECT_EQ(DesktopEntries::nameLocales(), c.expected) << (c.language ? c.language : "(unset)");
    }
}

} // namespace
} // namespace pellam::platform
