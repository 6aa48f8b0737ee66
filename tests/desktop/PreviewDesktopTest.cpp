#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "MenuScraper.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/EwmhWorkspace.h"
#include "platform/linux/ProgramShortcutsWindows.h"
#include "platform/linux/QtSettingsStore.h"
#include "platform/linux/XInputSource.h"
#include "platform/linux/XkbKeyboardLayout.h"
#include "preview/Preview.h"
#include "support/EventLoop.h"
#include "support/FixtureProcess.h"
#include "support/TempDir.h"

namespace pellam {
namespace {

using test::FixtureProcess;

// The line of one application in the printed table, if there is one.
std::optional<std::string> lineOf(const std::string& table, const std::string& app) {
    std::istringstream stream(table);
    for (std::string line; std::getline(stream, line);) {
        if (line.starts_with(app + " ")) {
            return line;
        }
    }
    return std::nullopt;
}

class PreviewDesktopTest : public testing::Test {
protected:
    // The fixture apps start before the Qt application and its threads.
    std::optional<FixtureProcess> files = FixtureProcess::launch("full.json", "PellamPreviewFiles", "Files");
    std::optional<FixtureProcess> editor =
        FixtureProcess::launch("geany-like.json", "PellamPreviewEditor", "Editor");
    test::TempDir dir;
    int argc = 1;
    char name[8] = "preview";
    char* argv[1] = {name};
    QApplication app{argc, argv};
};

TEST_F(PreviewDesktopTest, RendersEveryRunningApplicationToAPictureAndALine) {
    ASSERT_TRUE(files && editor);
    platform::AtspiAccessibility ax;
    platform::EwmhWorkspace workspace;
    platform::XInputSource input;
    platform::XkbKeyboardLayout layout;
    platform::QtSettingsStore settings;
    platform::ProgramShortcutsWindows shortcutsWindows;
    PlatformServices services{ax,     input,    workspace,
                              layout, settings, {{IndexSource::shortcutsWindow, &shortcutsWindows}}};
    const auto listed = [&](std::int32_t pid) {
        const auto apps = workspace.runningApplications();
        return std::any_of(apps.begin(), apps.end(),
                           [&](const auto& a) { return a.pid == pid && a.regular; });
    };
    ASSERT_TRUE(test::waitUntil([&] { return listed(files->pid()) && listed(editor->pid()); }));

    const auto folder = dir / "nested/out";
    testing::internal::CaptureStdout();
    const int status = Preview::run({"--all", folder.string()}, services);
    const auto table = testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, 0) << table;
    EXPECT_TRUE(table.starts_with("APP                       CUTS  ROWS  SCRAPE   COLS  NOTES\n")) << table;

    for (const auto& [process, appName] :
         {std::pair{files->pid(), "PellamPreviewFiles"}, std::pair{editor->pid(), "PellamPreviewEditor"}}) {
        SCOPED_TRACE(appName);
        // The count of commands read is what the scraper reads on its own.
        const auto commands = MenuScraper(ax).scrape(process).commands.size();
        ASSERT_GT(commands, 10u);
        const auto line = lineOf(table, appName);
        ASSERT_TRUE(line) << table;
        std::smatch cells;
        ASSERT_TRUE(std::regex_match(*line, cells, std::regex(R"(\S+ +(\d+) +(\d+) +(\d+)ms +(\d+) *(.*))")))
            << *line;
        EXPECT_EQ(cells[1].str(), std::to_string(commands)) << *line;
        EXPECT_GT(std::stoi(cells[2].str()), 10) << *line;
        EXPECT_GE(std::stoi(cells[4].str()), 1) << *line;
        EXPECT_EQ(cells[5].str().find("!! TRUNCATED"), std::string::npos) << *line;

        const QImage image(QString::fromStdString((folder / (std::string(appName) + ".png")).string()));
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(image.hasAlphaChannel());
        EXPECT_GT(image.width(), 300);
        EXPECT_GT(image.height(), 150);
        EXPECT_LE(image.width(), 1920 * 2);
        EXPECT_LE(image.height(), 1080 * 2);
        EXPECT_GT(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 0);
    }

    // Each was brought to the front before its read, so the last one in the table is in front now.
    std::vector<std::string> printed;
    std::istringstream stream(table);
    for (std::string line; std::getline(stream, line);) {
        printed.push_back(line);
    }
    const auto last = printed.back().substr(0, printed.back().find(' '));
    EXPECT_TRUE(test::waitUntil([&] {
        const auto front = workspace.frontmostApplication();
        return front && front->name == last;
    })) << last;
}

} // namespace
} // namespace pellam
