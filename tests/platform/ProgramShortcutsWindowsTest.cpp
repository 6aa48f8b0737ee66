#include "platform/linux/ProgramShortcutsWindows.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace pellam::platform {
namespace {

std::vector<std::string> describe(const std::vector<ShippedShortcuts::Group>& groups) {
    std::vector<std::string> lines;
    for (const auto& group : groups) {
        lines.push_back(group.title);
        for (const auto& shortcut : group.shortcuts) {
            lines.push_back("  " + shortcut.title + " = " + shortcut.character.value_or("?") + " " +
                            std::to_string(shortcut.modifiers));
        }
    }
    return lines;
}

// A program whose library carries the window: found once the library is mapped, titled in the language
// asked for where the program's catalog has a translation, as written elsewhere, and with its keys in the
// menus' form (modifier mask: shift 1, control 4, no command 8).
TEST(ProgramShortcutsWindows, ReadsTheWindowOfTheLibrariesAProgramMaps) {
    ProgramShortcutsWindows windows({PELLAM_SHORTCUTS_LOCALE});
    EXPECT_TRUE(windows.read(::getpid(), {"de"}).empty()) << "nothing of the kind is mapped yet";

    void* library = ::dlopen(PELLAM_SHORTCUTS_FIXTURE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    EXPECT_EQ(describe(windows.read(::getpid(), {"de_DE.UTF-8"})),
              (std::vector<std::string>{"Dokumente", "  Neues Fenster = n 12", "  Save as = s 13",
                                        "  Öffnen = o 12", "Help", "  Keyboard shortcuts = ? 12"}));
    EXPECT_EQ(describe(windows.read(::getpid(), {"fr", "C"})),
              (std::vector<std::string>{"Documents", "  New window = n 12", "  Save as = s 13",
                                        "  Open = o 12", "Help", "  Keyboard shortcuts = ? 12"}));
    ::dlclose(library);

    EXPECT_TRUE(windows.read(0, {"de"}).empty());
    EXPECT_TRUE(windows.read(999999999, {"de"}).empty()) << "a process that is gone";
}

// A file mapped into this process while it lives, as GLib maps a bundle file a program loads.
class MappedFile {
public:
    explicit MappedFile(const char* path) {
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        struct stat status {};
        if (fd >= 0 && ::fstat(fd, &status) == 0 && status.st_size > 0) {
            size_ = static_cast<std::size_t>(status.st_size);
            data_ = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }
    ~MappedFile() {
        if (data_ != MAP_FAILED) {
            ::munmap(data_, size_);
        }
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    bool mapped() const { return data_ != MAP_FAILED; }

private:
    void* data_ = MAP_FAILED;
    std::size_t size_ = 0;
};

TEST(ProgramShortcutsWindows, ReadsTheWindowOfABundleFileAProgramMaps) {
    ProgramShortcutsWindows windows({PELLAM_SHORTCUTS_LOCALE});
    const MappedFile bundle(PELLAM_SHORTCUTS_BUNDLE);
    ASSERT_TRUE(bundle.mapped());
    EXPECT_EQ(describe(windows.read(::getpid(), {"de"})),
              (std::vector<std::string>{"Dokumente", "  Neues Fenster = n 12", "  Save as = s 13",
                                        "  Öffnen = o 12", "Help", "  Keyboard shortcuts = ? 12"}));
}

TEST(ProgramShortcutsWindows, TitlesAreLookedForInTheDomainsTheProgramMayUse) {
    const auto window = [](const std::string& interface) {
        return ShortcutsWindow::parse(
            interface +
            R"(<object class="GtkShortcutsWindow"><child><object class="GtkShortcutsSection">)"
            R"(<child><object class="GtkShortcutsGroup"><child><object class="GtkShortcutsShortcut">)"
            R"(<property name="title">Quit</property><property name="accelerator">&lt;ctrl&gt;q</property>)"
            R"(</object></child></object></child></object></child></object></interface>)");
    };
    const auto named = window(R"(<interface domain="gnome-disk-utility">)");
    const auto unnamed = window("<interface>");
    ASSERT_TRUE(named && unnamed);
    const struct {
        const ShortcutsWindow& window;
        const char* resource;
        const char* program;
        std::vector<std::string> domains;
    } cases[] = {
        {*named,
         "/org/gnome/DiskUtility/gtk/help-overlay.ui",
         "/usr/bin/gnome-disks",
         {"gnome-disk-utility"}},
        {*unnamed,
         "/org/gnome/Characters/gtk/help-overlay.ui",
         "/usr/bin/gjs-console",
         {"gjs-console", "org.gnome.Characters"}},
        {*unnamed, "/org/gnome/TextEditor/ui/help-overlay.ui", "", {"org.gnome.TextEditor"}},
        {*unnamed,
         "/org/gnome/calculator/math-shortcuts.ui",
         "/usr/bin/gnome-calculator",
         {"gnome-calculator", "org.gnome.calculator"}},
        {*unnamed,
         "/org/example/editor/help-overlay.ui",
         "/opt/editor/bin/org.example.editor",
         {"org.example.editor"}},
        {*unnamed, "/help-overlay.ui", "/usr/bin/editor", {"editor"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProgramShortcutsWindows::domains({c.window, c.resource}, c.program), c.domains)
            << c.resource;
    }
}

} // namespace
} // namespace pellam::platform
