#include "platform/linux/bundles/GeckoMenuFiles.h"
#include "platform/linux/ProcessInfo.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pellam::platform {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

void writeArchive(const std::filesystem::path& file, const Entries& entries) {
    std::filesystem::create_directories(file.parent_path());
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, bytes] : entries) {
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0) << name;
    }
    ASSERT_EQ(zip_close(archive), 0);
}

// A program started from an installation's folder (/bin/sleep under the program's name, so that the
// process's executable lies there), killed at the end of scope.
class Running {
public:
    explicit Running(const std::filesystem::path& program) : pid_(::fork()) {
        if (pid_ == 0) {
            ::execl(program.c_str(), program.c_str(), "30", nullptr);
            ::_exit(127);
        }
        for (int i = 0; i < 400 && ProcessInfo::executable(pid_) != program; ++i) {
            ::usleep(5000);
        }
    }
    ~Running() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
    pid_t pid() const { return pid_; }

private:
    pid_t pid_;
};

std::filesystem::path installProgram(const test::TempDir& dir, const std::string& name) {
    const auto program = dir / name;
    std::filesystem::copy_file("/bin/sleep", program);
    dir.write("application.ini", "[App]\nVendor=Mozilla\nName=" + name +
                                     "\nBuildID=20250101120000\n\n[Gecko]\n"
                                     "BuildID=19990101000000\n");
    return program;
}

// One line a group, then one a shortcut: its title, its character or virtual key code, its modifiers
// (shift 1, control 4, no command 8).
std::vector<std::string> describe(const std::vector<GeckoMenuFiles::Group>& groups) {
    std::vector<std::string> lines;
    for (const auto& group : groups) {
        lines.push_back(group.title);
        for (const auto& shortcut : group.shortcuts) {
            const auto key =
                shortcut.character.value_or("#" + std::to_string(shortcut.virtualKey.value_or(-1)));
            lines.push_back("  " + shortcut.title + " = " + key + " " + std::to_string(shortcut.modifiers));
        }
    }
    return lines;
}

// Firefox's layout: the window and its own Fluent files in browser/omni.ja, the platform's (toolkit)
// in omni.ja, and a German language pack that keeps the program's files under browser/ and lacks one
// message. Keys come written out, from a Fluent message's .key or .keycode, or from a message that is
// missing; titles from Fluent, a term of another file, or the literal label where the message is missing.
constexpr std::string_view firefoxWindow = R"xml(<?xml version="1.0"?>
<html xmlns="http://www.w3.org/1999/xhtml" xmlns:html="http://www.w3.org/1999/xhtml">
<head>
  <link rel="localization" href="branding/brand.ftl"/>
  <link rel="localization" href="browser/menubar.ftl"/>
  <link rel="localization" href="toolkit/global/textActions.ftl"/>
  <link rel="localization" href="browser/nowhere.ftl"/>
</head>
<html:body xmlns="http://www.mozilla.org/keymaster/gatekeeper/there.is.only.xul">
  <keyset id="mainKeyset">
    <key id="key_newWindow" data-l10n-id="new-window-shortcut" modifiers="accel"/>
    <key id="key_private" key="P" modifiers="accel,shift"/>
    <key id="key_reopen" key="T" modifiers="accel,shift"/>
    <key id="key_offline" key="O" modifiers="accel,alt"/>
    <key id="key_quit" key="Q" modifiers="accel"/>
    <key id="key_close" key="W" modifiers="accel"/>
    <key id="key_undo" data-l10n-id="text-action-undo-shortcut" modifiers="accel"/>
    <key id="key_gone" data-l10n-id="no-such-shortcut" modifiers="accel"/>
    <key id="key_reload" keycode="VK_F5"/>
    <key id="key_fullScreen" data-l10n-id="full-screen-shortcut"/>
    <key id="key_about" key="A" modifiers="accel"/>
  </keyset>
  <menubar id="main-menubar">
    <menu id="file-menu" data-l10n-id="menu-file">
      <menupopup>
        <menuitem data-l10n-id="menu-file-new-window" key="key_newWindow"/>
        <menuitem data-l10n-id="menu-file-private" key="key_private" hidden="true"/>
        <menuitem data-l10n-id="menu-file-print"/>
        <menuseparator/>
        <menu data-l10n-id="menu-file-recent">
          <menupopup>
            <menuitem data-l10n-id="menu-file-reopen" key="key_reopen"/>
          </menupopup>
        </menu>
        <menuitem data-l10n-id="menu-file-offline" label="Work Offline" key="key_offline"/>
        <menuitem data-l10n-id="menu-file-close-tab" data-l10n-args='{"tabCount": 1}' key="key_close"/>
        <menuitem data-l10n-id="menu-file-untitled" key="key_quit"/>
        <menuitem data-l10n-id="menu-file-quit" key="key_quit"/>
      </menupopup>
    </menu>
    <menu data-l10n-id="menu-edit">
      <menupopup>
        <menuitem data-l10n-id="menu-edit-undo" key="key_undo"/>
        <menuitem data-l10n-id="menu-edit-gone" key="key_gone"/>
      </menupopup>
    </menu>
    <menu data-l10n-id="menu-view">
      <menupopup>
        <menuitem data-l10n-id="menu-view-reload" key="key_reload"/>
        <menuitem data-l10n-id="menu-view-full-screen" key="key_fullScreen"/>
      </menupopup>
    </menu>
    <menu data-l10n-id="menu-help">
      <menupopup><menuitem data-l10n-id="menu-help-about"/></menupopup>
    </menu>
    <menu data-l10n-id="menu-hidden" hidden="true">
      <menupopup><menuitem label="About" key="key_about"/></menupopup>
    </menu>
  </menubar>
</html:body>
</html>
)xml";

constexpr std::string_view englishMenubar = R"(menu-file =
    .label = File
menu-file-new-window =
    .label = New Window
new-window-shortcut =
    .key = N
menu-file-private =
    .label = New Private Window
menu-file-print =
    .label = Print…
menu-file-recent =
    .label = Recently Closed
menu-file-reopen =
    .label = Reopen Closed Tab
menu-file-close-tab =
    .label =
        { $tabCount ->
            [1] Close Tab
           *[other] Close { $tabCount } Tabs
        }
menu-file-quit =
    .label = Quit { -brand-short-name }
menu-edit =
    .label = Edit
menu-edit-undo =
    .label = Undo
menu-edit-gone =
    .label = Gone
menu-view =
    .label = View
menu-view-reload =
    .label = Reload
menu-view-full-screen =
    .label = Full Screen
full-screen-shortcut =
    .keycode = VK_F11
menu-help =
    .label = Help
menu-help-about =
    .label = About
menu-hidden =
    .label = Hidden
)";

// Lacks menu-view-reload.
constexpr std::string_view germanMenubar = R"(menu-file =
    .label = Datei
menu-file-new-window =
    .label = Neues Fenster
new-window-shortcut =
    .key = M
menu-file-recent =
    .label = Kürzlich geschlossen
menu-file-reopen =
    .label = Geschlossenen Tab wieder öffnen
menu-file-close-tab =
    .label =
        { $tabCount ->
            [1] Tab schließen
           *[other] { $tabCount } Tabs schließen
        }
menu-file-quit =
    .label = { -brand-short-name } beenden
menu-edit =
    .label = Bearbeiten
menu-edit-undo =
    .label = Rückgängig
menu-view =
    .label = Ansicht
menu-view-full-screen =
    .label = Vollbild
full-screen-shortcut =
    .keycode = VK_F11
)";

constexpr std::string_view germanPackManifest = R"({"langpack_id": "de", "languages": {"de": {
  "chrome_resources": {"branding": "browser/chrome/de/locale/branding/"}}}})";

// The files of a Firefox installation; each part can be replaced to damage it.
struct Firefox {
    std::string window{firefoxWindow};
    Entries program{{"localization/en-US/branding/brand.ftl", "-brand-short-name = Firefox\n"},
                    {"localization/en-US/browser/menubar.ftl", std::string(englishMenubar)}};
    Entries platform{{"localization/en-US/toolkit/global/textActions.ftl", "text-action-undo-shortcut =\n"
                                                                           "    .key = Z\n"}};
    Entries germanPack{{"manifest.json", std::string(germanPackManifest)},
                       {"browser/localization/de/branding/brand.ftl", "-brand-short-name = Feuerfuchs\n"},
                       {"browser/localization/de/browser/menubar.ftl", std::string(germanMenubar)},
                       {"localization/de/toolkit/global/textActions.ftl", "text-action-undo-shortcut =\n"
                                                                          "    .key = Y\n"}};

    // Writes the installation; returns the program.
    std::filesystem::path install(const test::TempDir& dir) const {
        auto withWindow = program;
        withWindow.emplace_back("chrome/browser/content/browser/browser.xhtml", window);
        writeArchive(dir / "browser/omni.ja", withWindow);
        writeArchive(dir / "omni.ja", platform);
        writeArchive(dir / "browser/extensions/langpack-de@firefox.mozilla.org.xpi", germanPack);
        return installProgram(dir, "firefox");
    }
};

const std::vector<std::string> firefoxInEnglish{
    "File",
    "  New Window = N 12",
    "  Reopen Closed Tab = T 13",
    "  Work Offline = O 14",
    "  Close Tab = W 12",
    "  Quit Firefox = Q 12",
    "Edit",
    "  Undo = Z 12",
    "View",
    "  Reload = #96 8",
    "  Full Screen = #103 8",
};

// Titles and keys from the language pack; where it lacks a message (Reload, and Work Offline, which no
// locale has), the English one, and else the literal label.
const std::vector<std::string> firefoxInGerman{
    "Datei",
    "  Neues Fenster = M 12",
    "  Geschlossenen Tab wieder öffnen = T 13",
    "  Work Offline = O 14",
    "  Tab schließen = W 12",
    "  Feuerfuchs beenden = Q 12",
    "Bearbeiten",
    "  Rückgängig = Y 12",
    "Ansicht",
    "  Reload = #96 8",
    "  Vollbild = #103 8",
};

TEST(GeckoMenuFiles, ReadsFirefoxsMenusInTheLanguageOfItsLanguagePackOrInEnglish) {
    const test::TempDir dir;
    const Running firefox(Firefox().install(dir));
    GeckoMenuFiles files;
    {
        // Hidden menus and items, items without a key or a title and a key whose message is missing are
        // left out; a menu without shortcuts gives no group. The missing messages and the missing file
        // make one log line.
        const test::LogCapture log;
        EXPECT_EQ(describe(files.read(firefox.pid(), {"fr_FR", "en_GB"})), firefoxInEnglish);
        EXPECT_EQ(log.lines().size(), 1u);
    }
    EXPECT_EQ(describe(files.read(firefox.pid(), {})), firefoxInEnglish);
    EXPECT_EQ(describe(files.read(firefox.pid(), {"de_DE.UTF-8", "en"})), firefoxInGerman);
    EXPECT_EQ(GeckoMenuFiles::build(firefox.pid(), {"de_AT"}),
              (GeckoMenuFiles::Build{"20250101120000", "de"}));
    EXPECT_EQ(GeckoMenuFiles::build(firefox.pid(), {"it"}),
              (GeckoMenuFiles::Build{"20250101120000", "en-US"}));
}

// Thunderbird's layout: one omni.ja whose chrome manifests say where the en-US DTDs lie, and a language
// pack whose manifest.json says where its own do. The window's texts come from DTD entities (a submenu's
// item among them) as well as from Fluent.
TEST(GeckoMenuFiles, ReadsThunderbirdsMenusFromItsDtds) {
    constexpr std::string_view window = R"xml(<?xml version="1.0"?>
<!DOCTYPE html [
<!ENTITY % brandDTD SYSTEM "chrome://branding/locale/brand.dtd">
%brandDTD;
<!ENTITY % messengerDTD SYSTEM "chrome://messenger/locale/messenger.dtd">
%messengerDTD;
]>
<html xmlns="http://www.w3.org/1999/xhtml" xmlns:html="http://www.w3.org/1999/xhtml">
<head><link rel="localization" href="messenger/menubar.ftl"/></head>
<html:body xmlns="http://www.mozilla.org/keymaster/gatekeeper/there.is.only.xul">
  <keyset id="mailKeys">
    <key id="key_close" key="&closeCmd.key;" modifiers="accel"/>
    <key id="key_renameFolder" keycode="&renameFolder.key;"/>
    <key id="key_quit" data-l10n-id="quit-app-shortcut" modifiers="accel"/>
  </keyset>
  <menubar id="mail-menubar">
    <menu label="&fileMenu.label;">
      <menupopup>
        <menu label="&folderMenu.label;">
          <menupopup><menuitem label="&renameFolder.label;" key="key_renameFolder"/></menupopup>
        </menu>
        <menuitem label="&closeCmd.label;" key="key_close"/>
        <menuitem data-l10n-id="menu-quit" key="key_quit"/>
      </menupopup>
    </menu>
  </menubar>
</html:body>
</html>
)xml";
    const test::TempDir dir;
    writeArchive(dir / "omni.ja",
                 {{"chrome/messenger/content/messenger/messenger.xhtml", std::string(window)},
                  {"chrome.manifest", "manifest chrome/chrome.manifest\n"},
                  {"chrome/chrome.manifest", "locale branding en-US en-US/locale/branding/\n"
                                             "locale messenger en-US en-US/locale/en-US/messenger/\n"},
                  {"chrome/en-US/locale/branding/brand.dtd", R"(<!ENTITY brandShortName "Thunderbird">)"},
                  {"chrome/en-US/locale/en-US/messenger/messenger.dtd",
                   R"(<!ENTITY fileMenu.label "File"> <!ENTITY folderMenu.label "Folder">
                      <!ENTITY renameFolder.label "Rename Folder…"> <!ENTITY renameFolder.key "VK_F2">
                      <!ENTITY closeCmd.label "Close &brandShortName;"> <!ENTITY closeCmd.key "W">)"},
                  {"localization/en-US/messenger/menubar.ftl", "menu-quit =\n    .label = Quit\n"
                                                               "quit-app-shortcut =\n    .key = Q\n"}});
    writeArchive(dir / "extensions/langpack-de@thunderbird.mozilla.org.xpi",
                 {{"manifest.json", R"({"languages": {"de": {"chrome_resources": {
                     "branding": "chrome/de/locale/branding/", "messenger": "chrome/de/locale/de/messenger/"}}}})"},
                  {"chrome/de/locale/branding/brand.dtd", R"(<!ENTITY brandShortName "Donnervogel">)"},
                  {"chrome/de/locale/de/messenger/messenger.dtd",
                   R"(<!ENTITY fileMenu.label "Datei"> <!ENTITY folderMenu.label "Ordner">
                      <!ENTITY closeCmd.label "&brandShortName; schließen"> <!ENTITY closeCmd.key "S">)"},
                  {"localization/de/messenger/menubar.ftl", "menu-quit =\n    .label = Beenden\n"
                                                            "quit-app-shortcut =\n    .key = B\n"}});
    const Running thunderbird(installProgram(dir, "thunderbird"));
    GeckoMenuFiles files;
    EXPECT_EQ(describe(files.read(thunderbird.pid(), {"en_US"})),
              (std::vector<std::string>{"File", "  Rename Folder… = #120 8", "  Close Thunderbird = W 12",
                                        "  Quit = Q 12"}));
    EXPECT_EQ(describe(files.read(thunderbird.pid(), {"de"})),
              (std::vector<std::string>{"Datei", "  Rename Folder… = #120 8",
                                        "  Donnervogel schließen = S 12", "  Beenden = B 12"}));
}

// The language pack is chosen by the files' names alone, so none of these packs is opened (they are
// empty files).
TEST(GeckoMenuFiles, TakesTheLanguagePackOfTheFirstLanguageItHas) {
    const test::TempDir dir;
    dir.write("omni.ja", "");
    for (const char* locale : {"de", "de-CH", "pt-BR"}) {
        dir.write(std::string("browser/extensions/langpack-") + locale + "@firefox.mozilla.org.xpi", "");
    }
    dir.write("browser/extensions/langpack-fr.xpi", "");
    dir.write("browser/extensions/dictionary-fr@mozilla.org.xpi", "");
    const Running firefox(installProgram(dir, "firefox"));
    const struct {
        std::vector<std::string> languages;
        const char* language;
    } cases[] = {
        {{"de_DE.UTF-8"}, "de"},    {{"de_CH"}, "de-CH"}, {{"de_AT@euro"}, "de"},
        {{"pt_BR"}, "pt-BR"},       {{"pt"}, "pt-BR"},    {{"fr", "de"}, "de"},
        {{"en_GB", "de"}, "en-US"}, {{"C", "de"}, "de"},  {{}, "en-US"},
    };
    for (const auto& c : cases) {
        const auto build = GeckoMenuFiles::build(firefox.pid(), c.languages);
        ASSERT_TRUE(build);
        EXPECT_EQ(build->language, c.language) << testing::PrintToString(c.languages);
        EXPECT_EQ(build->id, "20250101120000");
    }
}

TEST(GeckoMenuFiles, ADamagedInstallationGivesWhatCouldBeReadAndOneLogLine) {
    Firefox notXml;
    notXml.window = "<html><menubar><menu label='File'>";
    Firefox huge;
    huge.window.insert(huge.window.find("<head>"), std::string(5 << 20, ' '));
    const struct {
        const char* name;
        Firefox firefox;
        std::function<void(const test::TempDir&)> damage;
        std::vector<std::string> german;
    } cases[] = {
        {"window not XML", notXml, nullptr, {}},
        {"no window",
         Firefox(),
         [](const test::TempDir& dir) { writeArchive(dir / "browser/omni.ja", Firefox().program); },
         {}},
        {"window too large", huge, nullptr, {}},
        {"program archive cut short",
         Firefox(),
         [](const test::TempDir& dir) {
             std::filesystem::resize_file(dir / "browser/omni.ja",
                                          std::filesystem::file_size(dir / "browser/omni.ja") / 2);
         },
         {}},
        {"language pack not an archive", Firefox(),
         [](const test::TempDir& dir) {
             dir.write("browser/extensions/langpack-de@firefox.mozilla.org.xpi", "PK\3\4 not quite");
         },
         firefoxInEnglish},
    };
    for (const auto& c : cases) {
        const test::TempDir dir;
        const auto program = c.firefox.install(dir);
        if (c.damage) {
            c.damage(dir);
        }
        const Running firefox(program);
        const test::LogCapture log;
        EXPECT_EQ(describe(GeckoMenuFiles().read(firefox.pid(), {"de"})), c.german) << c.name;
        EXPECT_EQ(log.lines().size(), 1u) << c.name;
    }
}

// An upgrade replaces the running program's files: the process's executable reads as deleted, and the
// files in its folder now are those there are to read.
TEST(GeckoMenuFiles, ReadsTheFolderOfAProgramUpgradedWhileItRuns) {
    const test::TempDir dir;
    const auto program = Firefox().install(dir);
    const Running firefox(program);
    std::filesystem::remove(program);
    std::filesystem::copy_file("/bin/sleep", program);
    EXPECT_EQ(describe(GeckoMenuFiles().read(firefox.pid(), {"en"})), firefoxInEnglish);
}

TEST(GeckoMenuFiles, OtherProgramsHaveNone) {
    const test::LogCapture log;
    GeckoMenuFiles files;
    for (const std::int32_t pid : {static_cast<std::int32_t>(::getpid()), 0, -1, 999999999}) {
        EXPECT_TRUE(files.read(pid, {"de"}).empty()) << pid;
        EXPECT_FALSE(GeckoMenuFiles::build(pid, {"de"})) << pid;
    }
    EXPECT_TRUE(log.lines().empty());

    // A Gecko folder, but no Gecko program of any known name in it: its archives are read.
    const test::TempDir dir;
    writeArchive(dir / "omni.ja", {{"chrome/other/content/other.xhtml", "<html/>"}});
    const Running other(installProgram(dir, "other"));
    EXPECT_TRUE(files.read(other.pid(), {"de"}).empty());
    EXPECT_EQ(log.lines().size(), 1u);
}

} // namespace
} // namespace pellam::platform
