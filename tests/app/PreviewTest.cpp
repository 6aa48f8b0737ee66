#include <gtest/gtest.h>

#include <QImage>

#include <unicode/locid.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeDesktopShortcuts.h"
#include "platform/fake/FakeGlobalInput.h"
#include "platform/fake/FakeKeyboardLayout.h"
#include "platform/fake/FakeMenuBuilder.h"
#include "platform/fake/FakeSettingsStore.h"
#include "platform/fake/FakeShortcutsWindows.h"
#include "platform/fake/FakeWorkspace.h"
#include "preview/Preview.h"
#include "preview/PreviewOptions.h"
#include "preview/PreviewSample.h"
#include "preview/PreviewTable.h"
#include "preview/PreviewTargets.h"
#include "support/TempDir.h"

namespace pellam {
namespace {

using platform::RunningApplication;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        out.push_back(line);
    }
    return out;
}

// --- Arguments -----------------------------------------------------------------------------------

TEST(PreviewOptionsTest, PositionalArgumentsAndAllDecideQueryAndFolder) {
    const std::string tmp{PreviewOptions::defaultDirectory};
    struct Case {
        std::vector<std::string> arguments;
        bool all;
        std::optional<std::string> query;
        std::string directory;
        bool desktop = false;
    };
    const std::vector<Case> cases{
        {{}, false, std::nullopt, tmp},
        {{"edit"}, false, "edit", tmp},
        {{"edi", "/x"}, false, "edi", "/x"},
        {{"edi", "/x", "extra"}, false, "edi", "/x"},
        {{"--all"}, true, std::nullopt, tmp},
        {{"--all", "/some/dir"}, true, std::nullopt, "/some/dir"},
        {{"/some/dir", "--all", "more"}, true, std::nullopt, "/some/dir"},
        {{"--verbose"}, false, std::nullopt, tmp},
        {{"--verbose", "Q", "--all=no", "D"}, false, "Q", "D"},
        {{"--preview", "-x"}, false, "-x", tmp}, // one hyphen is a name, a repeated --preview is ignored
        {{"--ALL"}, false, std::nullopt, tmp},
        {{"--all", ""}, true, std::nullopt, tmp},
        {{"edi", ""}, false, "edi", tmp},
        {{"--desktop", "/some/dir"}, false, std::nullopt, "/some/dir", true},
    };
    for (const auto& c : cases) {
        const auto options = PreviewOptions::parse(c.arguments);
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        EXPECT_EQ(options.all, c.all);
        EXPECT_EQ(options.desktop, c.desktop);
        EXPECT_EQ(options.query, c.query);
        EXPECT_EQ(options.outputDirectory, c.directory);
    }
}

// --- Table ---------------------------------------------------------------------------------------

TEST(PreviewTableTest, PadsToWidthAndNeverTruncates) {
    struct Case {
        std::string text;
        std::size_t width;
        std::string expected;
    };
    const std::string name25(25, 'a');
    const std::string name26(26, 'b');
    const std::string name31(31, 'c');
    const std::vector<Case> cases{
        {"APP", 26, "APP" + std::string(23, ' ')},
        {name25, 26, name25 + " "},
        {name26, 26, name26 + " "},
        {name31, 26, name31 + " "},
        {"", 6, "      "},
        {"123456", 6, "123456 "},
        // A letter with a combining accent, and a character beyond the BMP, are one character each.
        {"Cafe\u0301", 6, "Cafe\u0301  "},
        {"\U0001F600ab", 6, "\U0001F600ab   "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PreviewTable::pad(c.text, c.width), c.expected) << c.text;
    }
}

TEST(PreviewTableTest, LinesLineUpUnderTheHeader) {
    EXPECT_EQ(PreviewTable::header(), "APP                       CUTS  ROWS  SCRAPE   COLS  NOTES");
    EXPECT_EQ(PreviewTable::format({"Editor", "12", "10", "312ms", "2", "compact"}),
              "Editor                    12    10    312ms    2     compact");
    // A long name pushes the rest of its line to the right by what it overflows.
    const std::string longName = "An Application Called Long Names";
    EXPECT_EQ(PreviewTable::format({longName, "0", "0", "5ms", "-", "no shortcuts in its menu bar"}),
              longName + " 0     0     5ms      -     no shortcuts in its menu bar");
}

TEST(PreviewTableTest, EmptyReadSaysWhyFromTruncationAndTime) {
    struct Case {
        bool truncated;
        std::int64_t ms;
        std::string note;
    };
    const std::vector<Case> cases{
        {false, 3, "no shortcuts in its menu bar"},
        {false, 2400, "no shortcuts in its menu bar"},
        {true, 0, "publishes no menu bar"},
        {true, 499, "publishes no menu bar"},
        {true, 500, "TRUNCATED - app busy or wedged"},
        {true, 2600, "TRUNCATED - app busy or wedged"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PreviewTable::emptyResultNote(c.truncated, c.ms), c.note) << c.truncated << " " << c.ms;
    }
}

PreviewTable::Measures quietMeasures() {
    PreviewTable::Measures measures;
    measures.sheet = {500, 400};
    measures.frame = {1000, 1000};
    measures.milliseconds = 120;
    measures.layout.density = SheetDensity::regular;
    return measures;
}

TEST(PreviewTableTest, NotesHaveThresholdsAndAFixedOrder) {
    EXPECT_TRUE(PreviewTable::notes(quietMeasures()).empty());
    EXPECT_EQ(PreviewTable::joined({}), "");

    auto everything = quietMeasures();
    everything.sheet = {921, 861};
    everything.milliseconds = 1501;
    everything.truncated = true;
    everything.unreadableMenus = 2;
    everything.layout.droppedMenus = {"Window", "Help"};
    everything.layout.droppedRows = 7;
    everything.layout.density = SheetDensity::compact;
    const auto notes = PreviewTable::notes(everything);
    EXPECT_EQ(notes, (std::vector<std::string>{"!! WIDER than budget", "!! TALLER than budget",
                                               "!! slow scrape", "!! TRUNCATED", "2 menu(s) not readable",
                                               "!! DROPPED 7 rows", "compact"}));
    EXPECT_EQ(PreviewTable::joined({"!! slow scrape", "compact"}), "!! slow scrape, compact");

    // Each boundary: at the limit nothing, just past it the note.
    struct Case {
        std::string name;
        std::function<void(PreviewTable::Measures&)> atLimit;
        std::function<void(PreviewTable::Measures&)> past;
        std::string note;
    };
    const std::vector<Case> cases{
        {"width", [](auto& m) { m.sheet.width = 920; }, [](auto& m) { m.sheet.width = 920.5; },
         "!! WIDER than budget"},
        {"height", [](auto& m) { m.sheet.height = 860; }, [](auto& m) { m.sheet.height = 860.5; },
         "!! TALLER than budget"},
        {"time", [](auto& m) { m.milliseconds = 1500; }, [](auto& m) { m.milliseconds = 1501; },
         "!! slow scrape"},
        {"unreadable", [](auto& m) { m.unreadableMenus = 0; }, [](auto& m) { m.unreadableMenus = 1; },
         "1 menu(s) not readable"},
        // Rows are only reported when whole menus were dropped.
        {"dropped", [](auto& m) { m.layout.droppedRows = 4; },
         [](auto& m) {
             m.layout.droppedMenus = {"Help"};
             m.layout.droppedRows = 4;
         },
         "!! DROPPED 4 rows"},
    };
    for (const auto& c : cases) {
        auto limit = quietMeasures();
        c.atLimit(limit);
        EXPECT_TRUE(PreviewTable::notes(limit).empty()) << c.name;
        auto past = quietMeasures();
        c.past(past);
        EXPECT_EQ(PreviewTable::notes(past), std::vector<std::string>{c.note}) << c.name;
    }
}

TEST(PreviewTest, FileNamesTurnSlashesAndSpacesIntoHyphens) {
    EXPECT_EQ(Preview::fileName("My App/Beta"), "My-App-Beta.png");
    EXPECT_EQ(Preview::fileName("a//b  c"), "a--b--c.png");
    EXPECT_EQ(Preview::fileName("Éditeur"), "Éditeur.png");
}

// --- Demonstration data --------------------------------------------------------------------------

AppIndex::CommandRow row(const std::string& menu, const std::string& title) {
    return {menu, title, title + "-key", {}};
}

TEST(PreviewSampleTest, UsesDistinctRowsForTheBandAndTheLearnedMarks) {
    // "File/Save" appears twice, under two headings; "Edit/Save" is another row with the same title.
    const std::vector<AppIndex::Section> sections{
        {"File", {row("File", "New"), row("File", "Save"), row("File", "Save")}},
        {"Recent", {row("File", "Save"), row("Edit", "Save"), row("Edit", "Copy"), row("Edit", "Cut")}},
        {"View", {row("View", "A"), row("View", "B"), row("View", "C"), row("View", "D"), row("View", "E")}},
    };
    const auto sample = PreviewSample::from(sections);
    EXPECT_EQ(sample.forYou,
              (std::vector<SheetData::ForYouEntry>{
                  {row("File", "New"), 9}, {row("File", "Save"), 6}, {row("Edit", "Save"), 3}}));
    // Distinct rows: New, Save, Save, Copy, Cut, A, B, C, D, E; the seventh to tenth are learned.
    EXPECT_EQ(sample.learned, (std::set<std::string>{"B-key", "C-key", "D-key", "E-key"}));
}

TEST(PreviewSampleTest, ShortSheetsGetFewerChipsAndNoLearnedMarks) {
    const std::vector<AppIndex::Section> six{
        {"File",
         {row("File", "1"), row("File", "2"), row("File", "3"), row("File", "4"), row("File", "5"),
          row("File", "6"), row("File", "6")}}};
    EXPECT_EQ(PreviewSample::from(six).forYou.size(), 3u);
    EXPECT_TRUE(PreviewSample::from(six).learned.empty());

    const std::vector<AppIndex::Section> two{{"File", {row("File", "1"), row("File", "1")}},
                                             {"Edit", {row("Edit", "2")}}};
    EXPECT_EQ(PreviewSample::from(two).forYou,
              (std::vector<SheetData::ForYouEntry>{{row("File", "1"), 9}, {row("Edit", "2"), 6}}));
    EXPECT_TRUE(PreviewSample::from({}).forYou.empty());
}

// --- Targets -------------------------------------------------------------------------------------

RunningApplication app(std::int32_t pid, std::string name, std::string bundleID, bool regular = true) {
    RunningApplication out;
    out.pid = pid;
    out.name = std::move(name);
    out.bundleID = std::move(bundleID);
    out.regular = regular;
    return out;
}

std::vector<std::int32_t> pids(const std::vector<RunningApplication>& apps) {
    std::vector<std::int32_t> out;
    for (const auto& a : apps) {
        out.push_back(a.pid);
    }
    return out;
}

TEST(PreviewTargetsTest, NameContainsIgnoresCaseWithFullFolding) {
    struct Case {
        std::string name;
        std::string query;
        bool contains;
    };
    const std::vector<Case> cases{
        {"Editor", "edit", true},
        {"Editor", "EDI", true},
        {"Text Editor", "t e", true},
        {"Straßenkarte", "STRASSE", true},
        {"Ärzte", "ärz", true},
        {"Editor", "Edits", false},
        {"", "", false},
        {"Editor", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PreviewTargets::nameContains(c.name, c.query), c.contains) << c.name << " / " << c.query;
    }
}

TEST(PreviewTargetsTest, NameContainsFollowsTheCaseRulesOfTheLocale) {
    const icu::Locale before = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("tr", "TR"), status);
    EXPECT_TRUE(PreviewTargets::nameContains("\u0130stanbul Haritas\u0131", "istanbul"));
    EXPECT_TRUE(PreviewTargets::nameContains("ILIK", "\u0131l\u0131k"));
    icu::Locale::setDefault(icu::Locale("en", "US"), status);
    EXPECT_FALSE(PreviewTargets::nameContains("ILIK", "\u0131l\u0131k"));
    icu::Locale::setDefault(before, status);
    ASSERT_TRUE(U_SUCCESS(status));
}

TEST(PreviewTargetsTest, CandidatesAreOtherRegularAppsInStableNameOrder) {
    platform::FakeWorkspace workspace;
    workspace.launch(app(1, "Terminal", "org.example.Terminal"));
    workspace.launch(app(2, "Editor", "org.example.Editor"));
    workspace.launch(app(3, "Pellam", std::string(Preview::ownBundleID)));
    workspace.launch(app(4, "Daemon", "org.example.Daemon", false));
    workspace.launch(app(5, "Editor", "org.example.Editor2"));
    workspace.launch(app(6, "", "")); // no name, no identifier: still a candidate
    workspace.launch(app(7, "editor", "lower"));
    const auto candidates = PreviewTargets::candidates(workspace.runningApplications(), Preview::ownBundleID);
    EXPECT_EQ(pids(candidates), (std::vector<std::int32_t>{6, 2, 5, 1, 7}));

    PreviewOptions query;
    query.query = "EDIT";
    EXPECT_EQ(pids(PreviewTargets::select(query, candidates, std::nullopt)),
              (std::vector<std::int32_t>{2, 5, 7}));
    PreviewOptions all;
    all.all = true;
    EXPECT_EQ(pids(PreviewTargets::select(all, candidates, app(9, "x", "x"))), pids(candidates));
    // The frontmost application is taken as it is, even one that is no candidate.
    EXPECT_EQ(pids(PreviewTargets::select({}, candidates, app(4, "Daemon", "d", false))),
              std::vector<std::int32_t>{4});
    EXPECT_TRUE(PreviewTargets::select({}, candidates, std::nullopt).empty());

    EXPECT_EQ(PreviewTargets::noMatchLine(candidates),
              "No running application matched. Running: Editor, Editor, Terminal, editor");
    EXPECT_EQ(PreviewTargets::noMatchLine({}), "No running application matched. Running: ");
}

// --- Runs against the in-memory desktop ----------------------------------------------------------

class PreviewRunTest : public testing::Test {
protected:
    int run(const std::vector<std::string>& arguments) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = Preview::run(arguments, services, Preview::Waits{0, 0});
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        return status;
    }

    platform::FakeClock clock;
    platform::FakeAccessibility ax{clock};
    platform::FakeGlobalInput input;
    platform::FakeWorkspace workspace;
    platform::FakeKeyboardLayout layout;
    platform::FakeSettingsStore settings;
    platform::FakeShortcutsWindows shortcutsWindows;
    PlatformServices services{ax,     input,    workspace,
                              layout, settings, {{IndexSource::shortcutsWindow, &shortcutsWindows}}};
    test::TempDir dir;
    std::string out;
    std::string err;
};

TEST_F(PreviewRunTest, WithoutAccessStopsWithTheMessageAfterMakingTheFolder) {
    ax.setTrusted(false);
    workspace.launch(app(1, "Editor", "org.example.Editor"));
    const auto folder = dir / "deep/er";
    EXPECT_EQ(run({"--all", folder.string()}), 1);
    EXPECT_EQ(err, "No Accessibility access for this process.\n\nRun the binary from a terminal that has it "
                   "\u2014 the grant is\ninherited \u2014 rather than the signed bundle.\n");
    EXPECT_EQ(err.size(), 148u);
    EXPECT_EQ(out, "");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST_F(PreviewRunTest, NothingMatchingListsTheCandidates) {
    workspace.launch(app(1, "Terminal", "org.example.Terminal"));
    workspace.launch(app(2, "Editor", "org.example.Editor"));
    workspace.launch(app(3, "Pellam", std::string(Preview::ownBundleID)));
    EXPECT_EQ(run({"zzz", dir.path().string()}), 1);
    EXPECT_EQ(out, "No running application matched. Running: Editor, Terminal\n");

    // No frontmost application and no query: nothing to do either.
    EXPECT_EQ(run({}), 1);
    EXPECT_EQ(out, "No running application matched. Running: Editor, Terminal\n");
}

TEST_F(PreviewRunTest, RendersEachTargetIntoAFileAndALine) {
    using M = platform::FakeMenuBuilder;
    const auto cmd = [](std::string c) {
        return platform::FakeShortcut{std::move(c), std::nullopt, std::nullopt, 0};
    };
    ax.addApplication(2,
                      M::menuBar({M::topMenu("File", {M::item("New", cmd("n")), M::item("Open…", cmd("o"))}),
                                  M::topMenu("Edit", {M::item("Copy", cmd("c"))})}));
    ax.addApplication(1, M::menuBar({M::topMenu("File", {M::item("Nothing")})}));
    workspace.launch(app(2, "Text Edit/Pro", "org.example.Editor"));
    workspace.launch(app(1, "Blank", "org.example.Blank"));
    // No menu bar, but a shortcuts window.
    ax.addApplication(3);
    shortcutsWindows.set(3,
                         {{"Calculator", {{"Undo", "z", std::nullopt, 0}, {"Quit", "q", std::nullopt, 0}}}});
    workspace.launch(app(3, "Calculator", "org.example.Calculator"));

    EXPECT_EQ(run({"--all", dir.path().string()}), 0);
    const auto printed = lines(out);
    ASSERT_EQ(printed.size(), 4u) << out;
    EXPECT_EQ(printed[0], PreviewTable::header());
    // In name order; an application with no shortcuts gets no picture.
    EXPECT_TRUE(std::regex_match(
        printed[1], std::regex("Blank {21}0 {5}0 {5}[0-9]+ms +- {5}no shortcuts in its menu bar")))
        << printed[1];
    EXPECT_TRUE(std::regex_match(
        printed[2], std::regex("Calculator {16}2 {5}2 {5}[0-9]+ms +1 {5}from its shortcuts window")))
        << printed[2];
    // Three commands in three rows, one column, nothing to note.
    EXPECT_TRUE(std::regex_match(printed[3], std::regex("Text Edit/Pro {13}3 {5}3 {5}[0-9]+ms +1 {5}")))
        << printed[3];
    EXPECT_FALSE(std::filesystem::exists(dir / "Blank.png"));
    EXPECT_TRUE(std::filesystem::exists(dir / "Calculator.png"));

    // The workspace was asked to bring each forward, the last one stays in front.
    EXPECT_EQ(workspace.frontmostApplication()->pid, 2);
    const QImage image(QString::fromStdString((dir / "Text-Edit-Pro.png").string()));
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.hasAlphaChannel());
    EXPECT_GT(image.width(), 100);
    EXPECT_GT(image.height(), 100);
    EXPECT_GT(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 0);
}

TEST_F(PreviewRunTest, TheDesktopsSheetNeedsNoAccessAndSaysWhenTheDesktopCannotBeRead) {
    ax.setTrusted(false);
    EXPECT_EQ(run({"--desktop", dir.path().string()}), 1) << "no reader of the desktop's bindings";
    EXPECT_NE(out.find("keeps no bindings Pellam can read"), std::string::npos) << out;

    platform::FakeDesktopShortcuts desktop;
    desktop.set(
        platform::DesktopShortcuts::Bindings{
            "GNOME",
            {{"System", {{"Lock screen", "l", std::nullopt, 0}, {"Log out", "q", std::nullopt, 4 | 8}}}}},
        "1");
    services.desktop = &desktop;
    EXPECT_EQ(run({"--desktop", dir.path().string()}), 0);
    const auto printed = lines(out);
    ASSERT_EQ(printed.size(), 2u) << out;
    EXPECT_TRUE(
        std::regex_match(printed[1], std::regex("GNOME {21}2 {5}2 {5}[0-9]+ms +1 {5}from its settings")))
        << printed[1];
    EXPECT_TRUE(std::filesystem::exists(dir / "GNOME.png"));
}

} // namespace
} // namespace pellam
