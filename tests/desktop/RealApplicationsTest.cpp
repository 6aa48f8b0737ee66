// Pellam against the applications a Linux user has: the GTK 3 and Qt 6 fixture apps, a real Qt 5
// application (FeatherPad) and LibreOffice Writer, all on the desktop at once. What Pellam stores and
// previews is compared, key by key, with what an independent reader (pyatspi) sees in the menu bar on
// screen; and the applications stay alive through Pellam's reads.
#include "AXElement.h"
#include "AppIndex.h"
#include "MenuScraper.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/AtspiKeyBinding.h"
#include "platform/linux/EwmhWorkspace.h"
#include "support/CommandOutput.h"
#include "support/DesktopApp.h"
#include "support/FixtureProcess.h"
#include "support/LaunchedApp.h"
#include "support/PellamProcess.h"
#include "support/ReferenceCommands.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>
#include <tuple>

namespace pellam::test {
namespace {

using nlohmann::json;
using platform::AtspiKeyBinding;
using Command = ReferenceCommand;

// LibreOffice reads this profile: no tip of the day over the document.
constexpr const char* libreOfficeProfile = R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="ShowTipOfTheDay" oor:op="fuse"><value>false</value></prop></item>
</oor:items>
)";

// One application under test.
struct Subject {
    std::string name; // as the desktop names it
    AtspiKeyBinding::Form form;
    // Before the process, so that the application has ended when its home is removed: one that saves
    // its settings as it quits would otherwise leave them behind.
    std::unique_ptr<TempDir> home;
    LaunchedApp process;
    std::vector<Command> expected; // what pyatspi reads in its menu bar
    std::function<LaunchedApp(const std::filesystem::path& home)> start;
};

// The menu bar on screen as pyatspi reads it, once the application shows one; null when it does not.
json readMenuBar(pid_t pid, int waitSeconds) {
    const auto result = runCommand("/usr/bin/python3 " PELLAM_DESKTOP_SCRIPTS "/menu_bar.py " +
                                   std::to_string(pid) + " --wait " + std::to_string(waitSeconds));
    if (!result || result->status != 0) {
        return nullptr;
    }
    return json::parse(result->output, nullptr, false);
}

class RealApplications : public testing::Test {
protected:
    static void SetUpTestSuite() {
        subjects_ = new std::vector<Subject>();
        auto& all = *subjects_;
        const auto fixture = [&](FixtureProcess::Toolkit toolkit, const std::string& name) {
            Subject subject{
                name,
                toolkit == FixtureProcess::Toolkit::Qt ? AtspiKeyBinding::Form::qt : AtspiKeyBinding::Form::gtk,
                nullptr,
                {},
                {},
                {}};
            subject.start = [toolkit, name](const std::filesystem::path&) {
                auto app = FixtureProcess::launch(toolkit, "full.json", name, name);
                return app ? LaunchedApp(std::move(*app)) : LaunchedApp();
            };
            all.push_back(std::move(subject));
        };
        fixture(FixtureProcess::Toolkit::Gtk, "PellamGtkFixture");
        fixture(FixtureProcess::Toolkit::Qt, "PellamQtFixture");

        Subject featherPad{"FeatherPad", AtspiKeyBinding::Form::qt, std::make_unique<TempDir>(), {}, {}, {}};
        featherPad.start = [](const std::filesystem::path& home) {
            auto app = DesktopApp::launch({"/usr/bin/featherpad"}, home);
            return app ? LaunchedApp(std::move(*app)) : LaunchedApp();
        };
        all.push_back(std::move(featherPad));

        // LibreOffice with its GTK interface, as a GNOME or Xfce user has it. On a new profile it sets
        // the profile up, exits asking to be started again, and the second start shows the document.
        Subject writer{
            "LibreOffice Writer", AtspiKeyBinding::Form::gtk, std::make_unique<TempDir>(), {}, {}, {}};
        writer.home->write("libreoffice/user/registrymodifications.xcu", libreOfficeProfile);
        writer.start = [](const std::filesystem::path& home) {
            const std::vector<std::string> office = {
                "/usr/lib/libreoffice/program/soffice.bin", "--writer", "--norestore", "--nologo",
                "-env:UserInstallation=file://" + (home / "libreoffice").string()};
            LaunchedApp started;
            for (int start = 0; start < 2; ++start) {
                auto app = DesktopApp::launch(office, home, {"SAL_USE_VCLPLUGIN=gtk3"});
                if (!app) {
                    break;
                }
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
                while (app->ended().empty() && std::chrono::steady_clock::now() < deadline &&
                       runCommand("xdotool search --onlyvisible --pid " + std::to_string(app->pid()) +
                                  " --name 'LibreOffice Writer'")
                               ->status != 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                }
                const bool restarting = app->ended() == "exited with 81";
                started = LaunchedApp(std::move(*app));
                if (!restarting) {
                    break;
                }
            }
            return started;
        };
        all.push_back(std::move(writer));

        // All start at once; then each is read. Once, on a loaded machine, FeatherPad showed no menu bar
        // within 90 s; one that shows none within a minute is started once more, and what it printed and
        // whether it still ran go to the log.
        for (auto& subject : all) {
            subject.process = subject.start(subject.home ? subject.home->path() : std::filesystem::path());
        }
        for (auto& subject : all) {
            for (int attempt = 0; attempt < 2 && subject.expected.empty(); ++attempt) {
                if (attempt > 0) {
                    const std::string ended = subject.process.ended();
                    std::cerr << subject.name << " shows no menu bar to pyatspi ("
                              << (ended.empty() ? "still running" : ended) << "); starting it again\n";
                    if (subject.home) {
                        std::ifstream log(subject.home->path() / "output.log");
                        std::cerr << log.rdbuf() << "\n";
                    }
                    subject.process = LaunchedApp();
                    subject.process =
                        subject.start(subject.home ? subject.home->path() : std::filesystem::path());
                }
                if (subject.process.pid() > 0) {
                    const auto bar = readMenuBar(subject.process.pid(), 60);
                    if (bar.is_array()) {
                        subject.expected = referenceCommands(bar, subject.form);
                    }
                }
            }
        }
    }

    static void TearDownTestSuite() {
        delete subjects_;
        subjects_ = nullptr;
    }

    void SetUp() override {
        for (auto& subject : *subjects_) {
            ASSERT_GT(subject.process.pid(), 0) << subject.name << " did not start";
            ASSERT_FALSE(subject.expected.empty()) << subject.name << " shows no menu bar to pyatspi";
        }
    }

    // Brings the subject's window to the front and waits until the window manager says it is there.
    static bool bringToFront(const Subject& subject) {
        platform::EwmhWorkspace workspace;
        for (int tries = 0; tries < 100; ++tries) {
            const auto front = workspace.frontmostApplication();
            if (front && front->pid == subject.process.pid()) {
                return true;
            }
            if (tries % 10 == 0) {
                workspace.activate(subject.process.pid());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    static std::vector<Subject>* subjects_;
};

std::vector<Subject>* RealApplications::subjects_ = nullptr;

// The index Pellam stored for the application of that name, once it is there.
std::optional<AppIndex> storedIndex(const std::filesystem::path& folder, const std::string& appName) {
    for (int tries = 0; tries < 300; ++tries) {
        std::error_code error;
        for (const auto& file : std::filesystem::directory_iterator(folder, error)) {
            std::ifstream in(file.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            if (auto index = AppIndex::decode(bytes.str()); index && index->appName == appName) {
                return index;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::nullopt;
}

TEST_F(RealApplications, StoresExactlyTheShortcutsOfTheMenuBarOnScreen) {
    TempDir home;
    std::optional<PellamProcess> pellam;
    for (auto& subject : *subjects_) {
        ASSERT_TRUE(bringToFront(subject)) << subject.name;
        if (!pellam) {
            pellam = PellamProcess::launch(home.path());
            ASSERT_TRUE(pellam);
            ASSERT_TRUE(pellam->waitForLog("Pellam running")) << pellam->log();
        }
        const auto index = storedIndex(home.path() / "data" / "Pellam" / "indexes", subject.name);
        ASSERT_TRUE(index) << subject.name << " was not stored\n" << pellam->log();
        EXPECT_FALSE(index->truncated) << subject.name;
        EXPECT_EQ(commandsOf(index->commands), subject.expected) << subject.name;
        EXPECT_EQ(subject.process.ended(), "") << subject.name;
    }
}

TEST_F(RealApplications, ShortcutsThatWereReadWrongBefore) {
    // LibreOffice's own hidden menu bar loses named keys (Ctrl+M for Formatting Marks); Qt's mnemonics
    // (FeatherPad's Delete has "Alt+D") are no shortcuts.
    struct Case {
        std::string app;
        Command command;
        bool listed;
    };
    const std::vector<Case> cases = {
        {"LibreOffice Writer", {"View", "Formatting Marks", "⌃F10"}, true},
        {"LibreOffice Writer", {"View", "Formatting Marks", "⌃M"}, false},
        {"LibreOffice Writer", {"View", "Navigator", "F5"}, true},
        {"LibreOffice Writer", {"Insert", "Page Break", "⌃↩"}, true},
        {"FeatherPad", {"File", "Save As", "⌃⇧S"}, true},
        {"FeatherPad", {"File", "Next Tab", "⌥→"}, true},
        {"FeatherPad", {"Edit", "Delete", "⌥D"}, false},
    };
    platform::AtspiAccessibility ax;
    for (const auto& c : cases) {
        const auto subject = std::find_if(subjects_->begin(), subjects_->end(),
                                          [&](const Subject& s) { return s.name == c.app; });
        ASSERT_NE(subject, subjects_->end());
        const auto read = commandsOf(MenuScraper(ax).scrape(subject->process.pid()).commands);
        EXPECT_EQ(std::find(read.begin(), read.end(), c.command) != read.end(), c.listed)
            << c.app << ": " << std::get<1>(c.command) << " " << std::get<2>(c.command);
    }
}

TEST_F(RealApplications, QtApplicationsStayAliveThroughManyReads) {
    // Reading every element of every menu, through the bulk read and through single requests, many times.
    platform::AtspiAccessibility ax;
    for (auto& subject : *subjects_) {
        if (subject.form != AtspiKeyBinding::Form::qt) {
            continue;
        }
        for (int round = 0; round < 10; ++round) {
            const auto result = MenuScraper(ax).scrape(subject.process.pid());
            EXPECT_EQ(commandsOf(result.commands), subject.expected) << subject.name << " round " << round;
            const auto bar = AXElement::application(ax, subject.process.pid(), 1.0f).element("AXMenuBar");
            ASSERT_TRUE(bar) << subject.name;
            std::vector<AXElement> pending = bar->children();
            while (!pending.empty()) {
                const AXElement element = pending.back();
                pending.pop_back();
                element.axDescription();
                element.isEnabled();
                element.point("AXPosition");
                element.size("AXSize");
                for (auto& child : element.children()) {
                    pending.push_back(child);
                }
            }
        }
        EXPECT_EQ(subject.process.ended(), "") << subject.name;
        if (const auto* fixture = subject.process.fixture()) {
            EXPECT_EQ(::kill(fixture->pid(), 0), 0) << subject.name;
        }
    }
}

TEST_F(RealApplications, PreviewListsEachApplicationWithItsNameAndItsShortcuts) {
    TempDir pictures;
    const auto result = runCommand(std::string(PELLAM_BINARY) + " --preview --all " +
                                   pictures.path().string() + " 2>/dev/null");
    ASSERT_TRUE(result);
    ASSERT_EQ(result->status, 0) << result->output;
    for (const auto& subject : *subjects_) {
        std::istringstream lines(result->output);
        std::string line;
        bool listed = false;
        while (std::getline(lines, line)) {
            if (!line.starts_with(subject.name + " ")) {
                continue;
            }
            std::istringstream cells(line.substr(subject.name.size()));
            std::size_t cuts = 0;
            cells >> cuts;
            EXPECT_EQ(cuts, subject.expected.size()) << line;
            listed = true;
        }
        EXPECT_TRUE(listed) << subject.name << " is not in\n" << result->output;
    }
}

} // namespace
} // namespace pellam::test
