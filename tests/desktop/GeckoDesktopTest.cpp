// Pellam against Firefox ESR and Thunderbird from Debian, in English and in German. Gecko puts a menu's
// items on the accessibility bus only once the menu has opened, so Pellam reads their menu bars from the
// files they ship; what it stores is compared with what an independent reader (pyatspi, gecko_menus.py)
// sees after opening every menu, and the applications stay alive through Pellam's reads. Then the coach
// on Firefox's menus.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "AXElement.h"
#include "AppIndex.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/AtspiKeyBinding.h"
#include "platform/linux/EwmhWorkspace.h"
#include "support/AnnouncementListener.h"
#include "support/CommandOutput.h"
#include "support/DesktopApp.h"
#include "support/MenuPicks.h"
#include "support/PellamProcess.h"
#include "support/ReferenceCommands.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"
#include "support/WindowGeometry.h"
#include "support/Xdotool.h"

namespace pellam::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// What a new profile would show first, and what would reach the network, turned off. An empty
// intl.locale.requested follows the environment's languages (Debian's own default does the same), so
// LANGUAGE picks the language pack as it does on a user's desktop.
constexpr const char* commonPrefs = R"(user_pref("intl.locale.requested", "");
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("datareporting.healthreport.uploadEnabled", false);
user_pref("toolkit.telemetry.enabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("app.update.auto", false);
user_pref("extensions.update.enabled", false);
user_pref("toolkit.startup.max_resumed_crashes", -1);
user_pref("browser.sessionstore.resume_from_crash", false);
)";

constexpr const char* firefoxPrefs = R"(user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("startup.homepage_welcome_url", "");
user_pref("startup.homepage_welcome_url.additional", "");
user_pref("browser.aboutwelcome.enabled", false);
user_pref("trailhead.firstrun.didSeeAboutWelcome", true);
user_pref("browser.startup.page", 0);
user_pref("browser.sessionstore.max_resumed_crashes", 0);
user_pref("browser.tabs.warnOnClose", false);
user_pref("browser.warnOnQuit", false);
)";

// A Local Folders account of its own, so that Thunderbird opens its main window and not the account hub,
// and an enabled calendar, as most users have: a new profile's own is disabled, and Thunderbird then hides
// its calendar menus.
constexpr const char* thunderbirdPrefs = R"(user_pref("mail.accountmanager.accounts", "account1");
user_pref("mail.accountmanager.localfoldersserver", "server1");
user_pref("mail.account.account1.server", "server1");
user_pref("mail.server.server1.type", "none");
user_pref("mail.server.server1.hostname", "Local Folders");
user_pref("mail.server.server1.name", "Local Folders");
user_pref("mail.server.server1.userName", "nobody");
user_pref("mail.server.server1.directory-rel", "[ProfD]Mail/Local Folders");
user_pref("mail.shell.checkDefaultClient", false);
user_pref("mail.shell.checkDefaultMail", false);
user_pref("mailnews.start_page.enabled", false);
user_pref("mail.provider.suppress_dialog_on_startup", true);
user_pref("mail.rights.version", 1);
user_pref("calendar.list.sortOrder", "home");
user_pref("calendar.registry.home.type", "storage");
user_pref("calendar.registry.home.uri", "moz-storage-calendar://");
user_pref("calendar.registry.home.name", "Home");
user_pref("calendar.registry.home.calendar-main-default", true);
user_pref("calendar.registry.home.calendar-main-in-composite", true);
user_pref("calendar.registry.home.disabled", false);
)";

// Firefox's menu bar always on screen (View ▸ Toolbars ▸ Menu Bar), as users who pick from it have it:
// the value Firefox itself keeps for a toolbar shown.
constexpr const char* shownMenuBar =
    R"({"chrome://browser/content/browser.xhtml":{"toolbar-menubar":{"autohide":"-moz-missing\n"}}})";

struct Program {
    const char* name;
    const char* binary;
    const char* prefs;
    std::vector<std::string> arguments; // after the profile
};

const Program firefox{"Firefox", "/usr/bin/firefox-esr", firefoxPrefs, {"about:blank"}};
const Program thunderbird{"Thunderbird", "/usr/bin/thunderbird", thunderbirdPrefs, {}};

struct Language {
    const char* name;
    const char* language; // LANGUAGE
    const char* locale;   // LANG
};

const Language english{"English", "en", "C.UTF-8"};
const Language german{"German", "de", "de_DE.UTF-8"};

// The program and Pellam both take their languages from the environment; no LC_ALL or LC_MESSAGES
// overrides LANG.
class LanguageEnvironment {
public:
    explicit LanguageEnvironment(const Language& language)
        : language_("LANGUAGE", language.language), lang_("LANG", language.locale),
          all_("LC_ALL", std::nullopt), messages_("LC_MESSAGES", std::nullopt) {}

private:
    ScopedEnv language_, lang_, all_, messages_;
};

std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A Gecko program with a fresh profile in a home of its own. Stopped by its pid at the end, before its
// home goes.
struct Gecko {
    TempDir home;
    std::optional<DesktopApp> process;
    std::string window;

    pid_t pid() const { return process ? process->pid() : -1; }
    std::string output() const { return contentsOf(home / "output.log"); }
};

// Starts the program and waits for its main window and its menu bar on the bus.
void start(const Program& program, Gecko& gecko, bool menuBarShown = false) {
    const auto profile = gecko.home / "profile";
    gecko.home.write("profile/user.js", std::string(commonPrefs) + program.prefs);
    if (menuBarShown) {
        gecko.home.write("profile/xulstore.json", shownMenuBar);
    }
    std::vector<std::string> arguments = {program.binary, "--no-remote", "--profile", profile.string()};
    arguments.insert(arguments.end(), program.arguments.begin(), program.arguments.end());
    // Gecko exposes its accessible tree because the desktop's org.a11y.Status says IsEnabled; it would
    // speak Wayland where it finds a compositor.
    gecko.process = DesktopApp::launch(arguments, gecko.home.path(), {"MOZ_ENABLE_WAYLAND=0"});
    ASSERT_TRUE(gecko.process) << program.name << " did not start";
    const std::string search =
        "xdotool search --onlyvisible --pid " + std::to_string(gecko.pid()) + " --name Mozilla | head -n1";
    ASSERT_TRUE(waitFor([&] { return !(gecko.window = trimmed(runCommand(search)->output)).empty(); }, 90s))
        << program.name << " showed no window (" << gecko.process->ended() << ")\n"
        << gecko.output();
    // Its top-level menus on the bus, without opening any.
    const auto bar = runCommand("/usr/bin/python3 " PELLAM_DESKTOP_SCRIPTS "/gecko_menus.py " +
                                std::to_string(gecko.pid()) + " --depth 0 --wait 60");
    ASSERT_TRUE(bar && bar->status == 0) << program.name << " shows no menu bar on the bus";
}

// Brings the program's window to the front and waits until the window manager says it is there.
bool bringToFront(const Gecko& gecko) {
    platform::EwmhWorkspace workspace;
    for (int tries = 0; tries < 100; ++tries) {
        const auto front = workspace.frontmostApplication();
        if (front && front->pid == gecko.pid()) {
            return true;
        }
        if (tries % 10 == 0) {
            std::system(("xdotool windowactivate " + gecko.window + " 2>/dev/null").c_str());
        }
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

// Every menu of the program opened and read by the reference; null when it could not read them.
json openedMenuBar(const Gecko& gecko) {
    const auto result = runCommand("/usr/bin/python3 " PELLAM_DESKTOP_SCRIPTS "/gecko_menus.py " +
                                   std::to_string(gecko.pid()) + " --wait 30");
    if (!result || result->status != 0) {
        return nullptr;
    }
    return json::parse(result->output, nullptr, false);
}

// The index Pellam stored for the application of that name, once it is there.
std::optional<AppIndex> storedIndex(const std::filesystem::path& folder, const std::string& appName) {
    std::optional<AppIndex> found;
    waitFor(
        [&] {
            std::error_code error;
            for (const auto& file : std::filesystem::directory_iterator(folder, error)) {
                if (auto index = AppIndex::decode(contentsOf(file.path()));
                    index && index->appName == appName) {
                    found = std::move(index);
                    return true;
                }
            }
            return false;
        },
        60s);
    return found;
}

// Where what Pellam stores and what the opened menus show differ by the program's own doing: a command
// the files give and the bus does not (`onScreen` false), or one the opened menus show and the files do
// not. Each with its English and its German menu and title.
struct KnownDifference {
    const Program* program;
    bool onScreen;
    ReferenceCommand inEnglish;
    ReferenceCommand inGerman;

    const ReferenceCommand& in(const Language& language) const {
        return &language == &german ? inGerman : inEnglish;
    }
};

const std::vector<KnownDifference> knownDifferences = {
    // A key the markup names by its key code (keycode="VK_DELETE", VK_F11, VK_ESCAPE...): the menu shows
    // it, but Gecko's accessible key binding leaves it out, so only the files give it.
    {&firefox, false, {"Edit", "Delete", "⌦"}, {"Bearbeiten", "Löschen", "⌦"}},
    {&firefox, false, {"View", "Full Screen", "F11"}, {"Ansicht", "Vollbild", "F11"}},
    {&firefox,
     false,
     {"History", "Clear Recent History…", "⌃⇧⌦"},
     {"Chronik", "Neueste Chronik löschen…", "⌃⇧⌦"}},
    {&firefox, false, {"Tools", "Task Manager", "⇧⎋"}, {"Extras", "Task-Manager", "⇧⎋"}},
    // Hidden in the markup; the tab strip's script shows it in every window with tabs.
    {&firefox, true, {"File", "Close Window", "⌃⇧W"}, {"Datei", "Fenster schließen", "⌃⇧W"}},
    // Built by scripts as their menus open: the bookmarks toolbar's choices under View ▸ Toolbars, the
    // sidebars under View ▸ Sidebar, and DevTools' items under Tools ▸ Browser Tools.
    {&firefox, true, {"View", "Never Show", "⌃⇧B"}, {"Ansicht", "Nie anzeigen", "⌃⇧B"}},
    {&firefox, true, {"View", "History", "⌃H"}, {"Ansicht", "Chronik", "⌃H"}},
    {&firefox, true, {"View", "Bookmarks", "⌃B"}, {"Ansicht", "Lesezeichen", "⌃B"}},
    {&firefox, true, {"View", "AI Chatbot", "⌃⌥X"}, {"Ansicht", "KI-Chatbot", "⌃⌥X"}},
    {&firefox,
     true,
     {"Tools", "Web Developer Tools", "⌃⇧I"},
     {"Extras", "Werkzeuge für Web-Entwickler", "⌃⇧I"}},
    {&firefox, true, {"Tools", "Browser Console", "⌃⇧J"}, {"Extras", "Browser-Konsole", "⌃⇧J"}},
    {&firefox,
     true,
     {"Tools", "Responsive Design Mode", "⌃⇧M"},
     {"Extras", "Bildschirmgrößen testen", "⌃⇧M"}},

    // Keys named by their key code, as in Firefox.
    {&thunderbird, false, {"File", "All Accounts", "⇧F5"}, {"Datei", "Alle Konten", "⇧F5"}},
    {&thunderbird, false, {"File", "Current Account", "F5"}, {"Datei", "Aktuelles Konto", "F5"}},
    {&thunderbird, false, {"File", "Rename Folder…", "F2"}, {"Datei", "Ordner umbenennen…", "F2"}},
    {&thunderbird, false, {"View", "Message Pane", "F8"}, {"Ansicht", "Nachrichtenbereich", "F8"}},
    {&thunderbird, false, {"View", "Show Today Pane", "F11"}, {"Ansicht", "Tagesplan anzeigen", "F11"}},
    {&thunderbird, false, {"Go", "Today", "⌥↘"}, {"Navigation", "Heute", "⌥↘"}},
    {&thunderbird, false, {"Go", "Mail Start Page", "⌥↖"}, {"Navigation", "Startseite", "⌥↖"}},
    {&thunderbird,
     false,
     {"Tools", "Clear Recent History…", "⌃⇧⌦"},
     {"Extras", "Neueste Chronik löschen…", "⌃⇧⌦"}},
    {&thunderbird, false, {"Help", "Get Help", "F1"}, {"Hilfe", "Unterstützung erhalten", "F1"}},
    // Shown by scripts only where they apply: Save in an event's tab, Followup in a newsgroup, New Message
    // from Template (on Return, a key code too) in the templates folder.
    {&thunderbird, false, {"File", "Save", "⌃⇧S"}, {"Datei", "Speichern", "⌃⇧S"}},
    {&thunderbird,
     false,
     {"Message", "Followup to Newsgroup", "⌃R"},
     {"Nachricht", "Antworten an Newsgruppe", "⌃R"}},
    {&thunderbird,
     false,
     {"Message", "New Message from Template", "↩"},
     {"Nachricht", "Neue Nachricht aus Vorlage", "↩"}},
    // In submenus that are disabled while no message is selected (View ▸ Threads, Message ▸ Mark): they do
    // not open, so their items never reach the bus.
    {&thunderbird,
     false,
     {"View", "Expand All Threads", "*"},
     {"Ansicht", "Alle Themenbäume aufklappen", "*"}},
    {&thunderbird,
     false,
     {"View", "Collapse All Threads", "\\"},
     {"Ansicht", "Alle Themenbäume zuklappen", "\\"}},
    {&thunderbird, false, {"Message", "As Read", "M"}, {"Nachricht", "Gelesen", "M"}},
    {&thunderbird, false, {"Message", "As Unread", "M"}, {"Nachricht", "Ungelesen", "M"}},
    {&thunderbird, false, {"Message", "Thread As Read", "R"}, {"Nachricht", "Thema gelesen", "R"}},
    {&thunderbird, false, {"Message", "As Read by Date…", "C"}, {"Nachricht", "Datumsbereich gelesen…", "C"}},
    {&thunderbird, false, {"Message", "All Read", "⇧C"}, {"Nachricht", "Alles gelesen", "⇧C"}},
    {&thunderbird, false, {"Message", "Add Star", "S"}, {"Nachricht", "Kennzeichnung", "S"}},
    {&thunderbird, false, {"Message", "As Spam", "J"}, {"Nachricht", "Als Spam", "J"}},
    {&thunderbird, false, {"Message", "As Not Spam", "⇧J"}, {"Nachricht", "Als „Kein Spam“", "⇧J"}},
};

bool contains(const std::vector<ReferenceCommand>& commands, const ReferenceCommand& command) {
    return std::find(commands.begin(), commands.end(), command) != commands.end();
}

// The commands without the program's known differences.
std::vector<ReferenceCommand> without(std::vector<ReferenceCommand> commands, const Program& program,
                                      const Language& language) {
    std::erase_if(commands, [&](const ReferenceCommand& command) {
        return std::any_of(knownDifferences.begin(), knownDifferences.end(),
                           [&](const KnownDifference& known) {
                               return known.program == &program && known.in(language) == command;
                           });
    });
    return commands;
}

std::string listed(const std::vector<ReferenceCommand>& commands) {
    std::string text;
    for (const auto& [menu, title, shortcut] : commands) {
        text += "  " + menu + " ▸ " + title + "  " + shortcut + "\n";
    }
    return text;
}

// What one list has that the other lacks, readable (gtest escapes what is not ASCII).
std::string differences(const std::vector<ReferenceCommand>& stored,
                        const std::vector<ReferenceCommand>& shown) {
    const auto missing = [](const std::vector<ReferenceCommand>& from,
                            const std::vector<ReferenceCommand>& in) {
        std::vector<ReferenceCommand> out;
        std::copy_if(from.begin(), from.end(), std::back_inserter(out),
                     [&](const ReferenceCommand& c) { return !contains(in, c); });
        return out;
    };
    return "only stored:\n" + listed(missing(stored, shown)) + "only in the opened menus:\n" +
           listed(missing(shown, stored)) + "stored, in order:\n" + listed(stored);
}

bool installed(const Program& program) {
    return ::access(program.binary, X_OK) == 0;
}

struct Subject {
    const Program* program;
    const Language* language;
};

// The comparisons run as parameters of the suite; the coach test takes none.
class GeckoDesktopTest : public testing::TestWithParam<Subject> {};

void PrintTo(const Subject& subject, std::ostream* out) {
    *out << subject.program->name << " in " << subject.language->name;
}

TEST_P(GeckoDesktopTest, StoresTheMenuBarItsFilesGiveAsItsOpenedMenusShowIt) {
    const Program& program = *GetParam().program;
    const Language& language = *GetParam().language;
    if (!installed(program)) {
        GTEST_SKIP() << program.binary << " is not installed";
    }
    LanguageEnvironment environment(language);
    Gecko gecko;
    ASSERT_NO_FATAL_FAILURE(start(program, gecko));
    ASSERT_TRUE(bringToFront(gecko)) << program.name;
    const auto app = platform::EwmhWorkspace().application(gecko.pid());
    ASSERT_TRUE(app) << program.name;

    // Pellam reads it first, while no menu has been opened.
    TempDir home;
    auto pellam = PellamProcess::launch(home.path());
    ASSERT_TRUE(pellam);
    ASSERT_TRUE(pellam->waitForLog("Pellam running")) << pellam->log();
    const auto index = storedIndex(home / "data" / "Pellam" / "indexes", app->name);
    ASSERT_TRUE(index) << app->name << " was not stored\n" << pellam->log();
    EXPECT_EQ(index->source, IndexSource::menuBarFiles) << pellam->log();
    EXPECT_FALSE(index->truncated);
    EXPECT_TRUE(index->unreadableMenus.empty());

    // The reference opens every menu after Pellam's reads: that it can is what shows the program still
    // answers.
    const json bar = openedMenuBar(gecko);
    ASSERT_TRUE(bar.is_array()) << program.name << " did not let its menus be read after Pellam's reads ("
                                << gecko.process->ended() << ")\n"
                                << gecko.output();
    const auto shown = referenceCommands(bar, platform::AtspiKeyBinding::Form::gtk);
    const auto stored = commandsOf(index->commands);
    const auto compared = without(stored, program, language);
    const auto expected = without(shown, program, language);
    EXPECT_TRUE(compared == expected) << differences(compared, expected);
    // Each known difference is still one.
    for (const auto& known : knownDifferences) {
        if (known.program == &program) {
            const auto& command = known.in(language);
            EXPECT_EQ(contains(shown, command), known.onScreen) << std::get<1>(command);
            EXPECT_EQ(contains(stored, command), !known.onScreen) << std::get<1>(command);
        }
    }
    EXPECT_EQ(gecko.process->ended(), "");
    EXPECT_TRUE(pellam->running());
}

INSTANTIATE_TEST_SUITE_P(Programs, GeckoDesktopTest,
                         testing::Values(Subject{&firefox, &english}, Subject{&firefox, &german},
                                         Subject{&thunderbird, &english}, Subject{&thunderbird, &german}),
                         [](const testing::TestParamInfo<Subject>& info) {
                             return std::string(info.param.program->name) + info.param.language->name;
                         });

// Three slow picks of File ▸ New Tab on Firefox's menu bar teach its shortcut; pressing it then marks it
// learned. A new tab is all either does on the test desktop.
TEST_F(GeckoDesktopTest, ThreeSlowPicksOfAFirefoxMenuItemTeachItsShortcut) {
    if (!installed(firefox)) {
        GTEST_SKIP() << firefox.binary << " is not installed";
    }
    LanguageEnvironment environment(english);
    Gecko gecko;
    ASSERT_NO_FATAL_FAILURE(start(firefox, gecko, true));
    ASSERT_TRUE(bringToFront(gecko));

    TempDir home;
    auto pellam = PellamProcess::launch(home.path());
    ASSERT_TRUE(pellam);
    ASSERT_TRUE(pellam->waitForLog("Pellam running")) << pellam->log();
    ASSERT_TRUE(pellam->waitForLog("shortcuts from", 30s)) << pellam->log();

    platform::AtspiAccessibility ax;
    AnnouncementListener listener;
    ASSERT_TRUE(waitFor([&] { return ax.listening(); }, 5s));
    ASSERT_TRUE(listener.ready()) << listener.heard();
    const MenuPicks picks(ax, gecko.pid());
    ASSERT_TRUE(waitFor([&] { return picks.menuTitle("File").has_value(); }, 30s));
    for (int pick = 0; pick < 3; ++pick) {
        ASSERT_NO_FATAL_FAILURE(picks.slowPick("File", "New Tab"));
    }
    // The teaching toast, for New Tab's shortcut.
    const std::string lesson = "New Tab. Shortcut: Control T";
    EXPECT_TRUE(waitFor([&] { return pellam->visibleToast().has_value(); }, 5s)) << pellam->log();
    EXPECT_TRUE(waitFor([&] { return listener.count(pellam->pid(), lesson) == 1; }, 5s)) << listener.heard();
    xdotool("key Escape");
    EXPECT_TRUE(waitFor([&] { return !pellam->visibleToast(); }, 3s));

    // The shortcut marks it learned, with the graduation toast.
    ASSERT_TRUE(bringToFront(gecko));
    xdotool("key ctrl+t");
    EXPECT_TRUE(waitFor([&] { return pellam->visibleToast().has_value(); }, 5s)) << pellam->log();
    EXPECT_TRUE(waitFor([&] { return listener.count(pellam->pid(), lesson) == 2; }, 5s)) << listener.heard();

    EXPECT_EQ(pellam->terminate(SIGTERM), 0);
    const json usage = json::parse(contentsOf(home / "data" / "Pellam" / "usage.json"), nullptr, false);
    ASSERT_TRUE(usage.is_object() && usage["events"].is_array() && usage["learned"].is_array()) << usage;
    ASSERT_EQ(usage["events"].size(), 3u) << usage;
    for (const auto& event : usage["events"]) {
        EXPECT_EQ(event["title"], "New Tab");
        EXPECT_EQ(event["command"], usage["events"][0]["command"]);
        EXPECT_GE(event["elapsed"].get<double>(), 0.5) << "the pick counts from the click on the title";
    }
    const std::string identity = usage["events"][0]["bundleID"].get<std::string>() + "\x01" +
                                 usage["events"][0]["command"].get<std::string>();
    EXPECT_EQ(usage["learned"], json::array({identity}));
    EXPECT_EQ(gecko.process->ended(), "");
}

} // namespace
} // namespace pellam::test
