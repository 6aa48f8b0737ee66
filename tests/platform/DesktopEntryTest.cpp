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
        const char* locale;
        const char* name;
    };
    const Case names[] = {
        {"", "Text Editor"},
        {"C", "Text Editor"},
        {"de_DE.UTF-8", "Texteditor"},
        {"de_CH.UTF-8@euro", "Texteditor (Schweiz)"},
        {"de", "Texteditor"},
        {"sr_RS@latin", "Uređivač"},
        {"fr_FR.UTF-8", "Text Editor"},
    };
    for (const auto& c : names) {
        EXPECT_EQ(entry->name(c.locale), c.name) << c.locale;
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
    EXPECT_EQ(entries.match("org.example.editor", "", "other")->id(), "org.example.Editor");
    EXPECT_EQ(entries.match("Something", "org.example.EDITOR", "")->id(), "org.example.Editor");
    // Without a class match, the program's file name.
    EXPECT_EQ(entries.match("Editor2", "editor2", "editor")->id(), "org.example.Editor");
    // The id of a file in a subfolder joins the folders with "-"; the user's own entry hides the system's.
    const auto viewer = entries.match("Viewer", "viewer", "python3");
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->id(), "vendor-viewer");
    EXPECT_EQ(viewer->name(""), "My Viewer");
    EXPECT_FALSE(entries.match("Unknown", "unknown", "unknown"));

    // An entry installed later is found.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    home.write("applications/unknown.desktop",
               "[Desktop Entry]\nType=Application\nName=Now known\nExec=unknown\n");
    EXPECT_EQ(entries.match("Unknown", "unknown", "unknown")->name(""), "Now known");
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

} // namespace
} // namespace pellam::platform
