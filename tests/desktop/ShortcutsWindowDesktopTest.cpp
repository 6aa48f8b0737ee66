// GTK 4 programs have no menu bar: they list their shortcuts in a shortcuts window built into the
// program. What Pellam reads of it from the running program is compared with what an independent reader
// (shortcuts_window.py: GLib's gresource tool, Python's XML parser and gettext) finds in the same program,
// for the GTK 4 fixture app and two of GNOME's programs, each running in English and in German.
#include "AppIndex.h"
#include "KeyCombo.h"
#include "MenuCommand.h"
#include "platform/linux/AtspiKeyBinding.h"
#include "platform/linux/AtspiWorkspace.h"
#include "platform/linux/ProgramShortcutsWindows.h"
#include "support/CommandOutput.h"
#include "support/DesktopApp.h"
#include "support/PellamProcess.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"
#include "support/WindowGeometry.h"
#include "support/Xdotool.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace pellam::test {
namespace {

using nlohmann::json;
using platform::AtspiKeyBinding;
using Groups = std::vector<platform::ShippedShortcuts::Group>;

// The groups as lines of text, a group's title and then one line per shortcut, so that a difference
// shows where it is.
std::vector<std::string> lines(const Groups& groups) {
    std::vector<std::string> out;
    for (const auto& group : groups) {
        out.push_back("[" + group.title + "]");
        for (const auto& shortcut : group.shortcuts) {
            out.push_back("  " + shortcut.title + ": " +
                          (shortcut.character ? "'" + *shortcut.character + "'"
                                              : "key " + std::to_string(shortcut.virtualKey.value_or(-1))) +
                          " modifiers " + std::to_string(shortcut.modifiers));
        }
    }
    return out;
}

// The independent reader's groups ([{"group", "shortcuts": [[title, accelerator]]}]) in Pellam's form,
// each accelerator parsed as Pellam parses those of menus. One Pellam cannot parse is a failure, and is
// kept with no key so that the comparison shows it too.
Groups expectedGroups(const json& read) {
    Groups out;
    for (const auto& group : read) {
        auto& converted = out.emplace_back();
        converted.title = group["group"];
        for (const auto& shortcut : group["shortcuts"]) {
            const std::string title = shortcut[0];
            const std::string accelerator = shortcut[1];
            const auto key = AtspiKeyBinding::parseAccelerator(accelerator);
            EXPECT_TRUE(key) << title << ": " << accelerator;
            converted.shortcuts.push_back({title, key ? key->character : std::nullopt,
                                           key ? key->virtualKey : std::nullopt, key ? key->modifiers : 0});
        }
    }
    return out;
}

// The comparison: Pellam's groups, titles and keys are the independent reader's, in its order.
void expectSameAsReader(const Groups& groups, const json& read) {
    EXPECT_EQ(lines(groups), lines(expectedGroups(read)));
}

// The groups with their keys alone, for comparing one language's with another's.
Groups untitled(Groups groups) {
    for (auto& group : groups) {
        group.title.clear();
        for (auto& shortcut : group.shortcuts) {
            shortcut.title.clear();
        }
    }
    return groups;
}

// What the independent reader finds in the running program, its titles in `language`; null when it finds
// nothing.
json readerGroups(pid_t pid, const std::string& language,
                  const std::vector<std::filesystem::path>& localeFolders) {
    std::string command = "/usr/bin/python3 '" PELLAM_DESKTOP_SCRIPTS "/shortcuts_window.py' --pid " +
                          std::to_string(pid) + " --language " + language;
    for (const auto& folder : localeFolders) {
        command += " --locale-dir '" + folder.string() + "'";
    }
    const auto result = runCommand(command);
    if (!result || result->status != 0) {
        return nullptr;
    }
    return json::parse(result->output, nullptr, false);
}

struct Program {
    std::string name;
    std::vector<std::string> arguments;
};

void PrintTo(const Program& program, std::ostream* out) {
    *out << program.name;
}

std::string programName(const testing::TestParamInfo<Program>& info) {
    return info.param.name;
}

// The program started with a home of its own, once it is registered on the accessibility bus with a
// window of its own; nothing (and a failure) when it does not get there.
std::optional<DesktopApp> launchListed(const Program& program, const std::filesystem::path& home) {
    const auto started = std::chrono::steady_clock::now();
    auto app = DesktopApp::launch(program.arguments, home);
    if (!app) {
        ADD_FAILURE() << program.name << " did not start";
        return std::nullopt;
    }
    platform::AtspiWorkspace workspace;
    const auto listed = [&] {
        const auto apps = workspace.runningApplications();
        return std::any_of(apps.begin(), apps.end(),
                           [&](const auto& listed) { return listed.pid == app->pid(); });
    };
    const bool shown = waitFor([&] { return !app->ended().empty() || listed(); }, std::chrono::seconds(60));
    if (!shown || !app->ended().empty()) {
        std::ifstream log(home / "output.log");
        ADD_FAILURE() << program.name << " did not show on the accessibility bus ("
                      << (app->ended().empty() ? "still running" : app->ended()) << "):\n"
                      << log.rdbuf();
        return std::nullopt;
    }
    std::cerr << program.name << " on the accessibility bus after "
              << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                       started)
                     .count()
              << " ms\n";
    return app;
}

// What the independent reader finds in the running program, with the catalogs an installed program's are:
// beside it, then the system's.
json readerGroups(const Program& program, pid_t pid, const std::string& language) {
    const auto folder = std::filesystem::path(program.arguments.front()).parent_path();
    return readerGroups(pid, language,
                        {(folder / "../share/locale").lexically_normal(), "/usr/share/locale"});
}

// The program's texts in `language` while it lives: LANGUAGE picks the catalog. No German locale is
// generated here, and the C locale turns LANGUAGE off; C.UTF-8 leaves it on and keeps the texts UTF-8.
class LanguageEnvironment {
public:
    explicit LanguageEnvironment(const std::string& language) : languages_("LANGUAGE", language) {}

private:
    ScopedEnv all_{"LC_ALL", std::nullopt};
    ScopedEnv messages_{"LC_MESSAGES", std::nullopt};
    ScopedEnv lang_{"LANG", "C.UTF-8"};
    ScopedEnv languages_;
};

class ShortcutsWindowDesktop : public testing::TestWithParam<Program> {
protected:
    // The program's groups as Pellam reads them in `language`, compared with the independent reader's,
    // while it runs in that language.
    Groups readRunning(const std::string& language) {
        SCOPED_TRACE(language);
        const LanguageEnvironment environment(language);
        const auto& program = GetParam();
        const TempDir home;
        auto app = launchListed(program, home.path());
        if (!app) {
            return {};
        }
        platform::ProgramShortcutsWindows windows;
        const auto groups = windows.read(app->pid(), {language});
        const auto read = readerGroups(program, app->pid(), language);
        EXPECT_TRUE(read.is_array() && !read.empty()) << read;
        if (read.is_array()) {
            expectSameAsReader(groups, read);
        }
        EXPECT_EQ(app->ended(), "") << "reading its shortcuts window ended " << program.name;
        return groups;
    }
};

TEST_P(ShortcutsWindowDesktop, ReadsTheShortcutsWindowAsAnIndependentReaderDoes) {
    const auto english = readRunning("en");
    const auto german = readRunning("de");
    ASSERT_FALSE(english.empty());
    ASSERT_EQ(english.size(), german.size());

    // The same keys in either language; the titles translated, most of them at least (a catalog may
    // lag behind its program), the group titles too.
    EXPECT_EQ(lines(untitled(english)), lines(untitled(german)));
    std::size_t shortcuts = 0;
    std::size_t translated = 0;
    std::size_t groupsTranslated = 0;
    for (std::size_t group = 0; group < english.size(); ++group) {
        const auto& en = english[group];
        const auto& de = german[group];
        groupsTranslated += en.title != de.title ? 1 : 0;
        for (std::size_t index = 0; index < std::min(en.shortcuts.size(), de.shortcuts.size()); ++index) {
            ++shortcuts;
            translated += en.shortcuts[index].title != de.shortcuts[index].title ? 1 : 0;
        }
    }
    EXPECT_GT(groupsTranslated, 0u);
    EXPECT_GT(2 * translated, shortcuts) << translated << " of " << shortcuts << " titles in German";
}

// The fixture carries its catalog beside it and names its domain; GNOME's programs name none (the
// program's name is the domain) and use the system's catalogs. The calculator's window is in a file of
// its own name (math-shortcuts.ui), not GtkApplication's help-overlay.ui.
INSTANTIATE_TEST_SUITE_P(Programs, ShortcutsWindowDesktop,
                         testing::Values(Program{"Fixture", {PELLAM_FIXTURE_APP_GTK4}},
                                         Program{"TextEditor",
                                                 {"/usr/bin/gnome-text-editor", "--standalone"}},
                                         Program{"Calculator", {"/usr/bin/gnome-calculator"}}),
                         programName);

// The program as a user meets it: one of GNOME's applications without a menu bar in front, in English or
// German, pellam running, and the trigger held. The sheet shows, and the index it shows is the
// application's shortcuts window, command for command, as the independent reader finds it.
struct SheetCase {
    std::string name;
    Program program;
    std::string language;
};

void PrintTo(const SheetCase& c, std::ostream* out) {
    *out << c.name;
}

// Commands as lines of text: menu, title and the keys as the sheet shows them.
std::vector<std::string> commandLines(const std::vector<MenuCommand>& commands) {
    std::vector<std::string> out;
    for (const auto& command : commands) {
        out.push_back(command.menu + " / " + command.title + ": " + command.combo.display());
    }
    return out;
}

std::vector<MenuCommand> readerCommands(const json& read) {
    std::vector<MenuCommand> commands;
    for (const auto& group : expectedGroups(read)) {
        for (const auto& shortcut : group.shortcuts) {
            if (auto combo = KeyCombo::make(shortcut.character, shortcut.virtualKey, std::nullopt,
                                            shortcut.modifiers)) {
                commands.emplace_back(group.title, shortcut.title, std::move(*combo));
            }
        }
    }
    return commands;
}

// The one index of an application pellam stored under its data folder (the desktop's own is beside it).
std::optional<AppIndex> storedIndex(const std::filesystem::path& data) {
    std::optional<AppIndex> index;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data, error)) {
        if (entry.path().extension() == ".json" && entry.path().parent_path().filename() == "indexes") {
            std::ifstream file(entry.path(), std::ios::binary);
            const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
            if (auto decoded = AppIndex::decode(text);
                decoded && decoded->source != IndexSource::desktopBindings) {
                index = std::move(decoded);
            }
        }
    }
    return index;
}

class ShortcutsWindowSheet : public testing::TestWithParam<SheetCase> {
protected:
    void TearDown() override { std::system("xdotool keyup ctrl"); }
};

TEST_P(ShortcutsWindowSheet, HoldingTheTriggerShowsTheApplicationsShortcutsWindow) {
    const auto& c = GetParam();
    const LanguageEnvironment environment(c.language);
    const TempDir home;
    auto app = launchListed(c.program, home.path() / "app");
    ASSERT_TRUE(app);
    // In front: the window manager puts a new window there; asked again if it did not. (Waiting with
    // xdotool's --sync can take 15 s here: the calculator has a second window that never comes forward.)
    const std::string pid = std::to_string(app->pid());
    const auto inFront = [&pid] {
        const auto out = runCommand("xdotool getactivewindow getwindowpid 2>/dev/null");
        return out && trimmed(out->output) == pid;
    };
    if (!inFront()) {
        std::system(("xdotool search --onlyvisible --pid " + pid + " windowactivate 2>/dev/null").c_str());
    }
    ASSERT_TRUE(waitFor(inFront, std::chrono::seconds(10)));

    auto pellam = PellamProcess::launch(home.path() / "pellam");
    ASSERT_TRUE(pellam);
    ASSERT_TRUE(pellam->waitForLog("shortcuts from its shortcuts window", std::chrono::seconds(30)))
        << pellam->log();
    xdotool("keydown ctrl");
    EXPECT_TRUE(waitFor([&] { return pellam->visibleSheet().has_value(); }, std::chrono::seconds(3)))
        << pellam->log();
    xdotool("keyup ctrl");
    EXPECT_TRUE(waitFor([&] { return !pellam->visibleSheet(); }, std::chrono::seconds(2)));

    const auto index = storedIndex(home.path() / "pellam" / "data");
    ASSERT_TRUE(index) << pellam->log();
    EXPECT_EQ(index->source, IndexSource::shortcutsWindow);
    EXPECT_EQ(index->titleLanguages, std::vector<std::string>{c.language});
    const auto read = readerGroups(c.program, app->pid(), c.language);
    ASSERT_TRUE(read.is_array() && !read.empty()) << read;
    EXPECT_EQ(commandLines(index->commands), commandLines(readerCommands(read)));
    EXPECT_EQ(app->ended(), "");
}

const Program textEditor{"TextEditor", {"/usr/bin/gnome-text-editor", "--standalone"}};
const Program calculator{"Calculator", {"/usr/bin/gnome-calculator"}};

INSTANTIATE_TEST_SUITE_P(Programs, ShortcutsWindowSheet,
                         testing::Values(SheetCase{"TextEditorInEnglish", textEditor, "en"},
                                         SheetCase{"TextEditorInGerman", textEditor, "de"},
                                         SheetCase{"CalculatorInEnglish", calculator, "en"},
                                         SheetCase{"CalculatorInGerman", calculator, "de"}),
                         [](const testing::TestParamInfo<SheetCase>& info) { return info.param.name; });

} // namespace
} // namespace pellam::test
