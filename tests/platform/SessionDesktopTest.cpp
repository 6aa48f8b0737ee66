#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/linux/desktop/LinuxDesktopShortcuts.h"
#include "platform/linux/desktop/SessionDesktop.h"
#include "support/TempDir.h"

namespace pellam::platform {
namespace {

using Kind = SessionDesktop::Kind;

SessionDesktop::Process process(std::int32_t pid, std::string program,
                                std::vector<std::string> arguments = {}) {
    if (arguments.empty()) {
        arguments = {program};
    }
    return {pid, std::move(program), std::move(arguments)};
}

TEST(SessionDesktopTest, TellsTheDesktopByItsNameElseByItsProcesses) {
    struct Case {
        const char* current;
        std::vector<SessionDesktop::Process> processes;
        std::optional<Kind> kind;
        std::int32_t manager; // 0: none
    };
    const std::vector<Case> cases{
        {"GNOME", {process(10, "gnome-shell")}, Kind::gnome, 10},
        {"ubuntu:GNOME", {}, Kind::gnome, 0},
        {"KDE", {process(5, "kwin_wayland"), process(6, "plasmashell")}, Kind::plasma, 6},
        {"sway", {process(3, "sway", {"sway", "-c", "/home/u/sway.conf"})}, Kind::sway, 3},
        {"XFCE", {process(4, "xfwm4")}, Kind::xfce, 4},
        {"LXQt", {process(8, "openbox")}, Kind::openbox, 8},
        // A name no desktop here has: the processes tell, a shell before a window manager.
        {"Unity7", {process(2, "openbox"), process(9, "gnome-shell")}, Kind::gnome, 9},
        {"",
         {process(2, "bash"), process(3, "openbox", {"openbox", "--config-file", "rc.xml"})},
         Kind::openbox,
         3},
        // The name decides which manager counts: an Openbox left running is not Sway's.
        {"sway", {process(2, "openbox")}, Kind::sway, 0},
        {"", {process(2, "bash")}, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        const auto desktop = SessionDesktop::detect(c.current, c.processes);
        ASSERT_EQ(desktop.has_value(), c.kind.has_value());
        if (!desktop) {
            continue;
        }
        EXPECT_EQ(desktop->kind, *c.kind);
        EXPECT_EQ(desktop->manager ? desktop->manager->pid : 0, c.manager);
    }
    EXPECT_EQ(SessionDesktop::detect("LXQt", {})->named, "lxqt");
    EXPECT_EQ(SessionDesktop::nameOf(Kind::plasma), "Plasma");
    EXPECT_TRUE(SessionDesktop::isShellProgram("gnome-shell"));
    EXPECT_FALSE(SessionDesktop::isShellProgram("gnome-text-editor"));
}

TEST(SessionDesktopTest, FindsTheConfigurationACommandLineNames) {
    const std::vector<std::string_view> names{"-c", "--config"};
    EXPECT_EQ(SessionDesktop::optionValue({"sway", "-c", "/a"}, names), "/a");
    EXPECT_EQ(SessionDesktop::optionValue({"sway", "--config", "/b"}, names), "/b");
    EXPECT_EQ(SessionDesktop::optionValue({"sway", "--config=/c"}, names), "/c");
    EXPECT_EQ(SessionDesktop::optionValue({"sway", "-d"}, names), std::nullopt);
    EXPECT_EQ(SessionDesktop::optionValue({"sway", "-c"}, names), std::nullopt) << "no value after it";
    EXPECT_EQ(SessionDesktop::optionValue({"-c", "/x"}, names), std::nullopt) << "the program is no option";
}

TEST(LinuxDesktopShortcutsTest, TheContentVersionChangesWithAFileOrAFolderItCameFrom) {
    test::TempDir dir;
    const auto file = dir.path() / "config";
    const auto folder = dir.path() / "config.d";
    std::filesystem::create_directory(folder);
    std::ofstream(file) << "a";
    std::ofstream(folder / "one") << "1";
    const std::vector<std::filesystem::path> sources{file, folder, dir.path() / "missing"};
    const auto before = LinuxDesktopShortcuts::stamps(sources);
    EXPECT_EQ(LinuxDesktopShortcuts::stamps(sources), before);

    std::ofstream(folder / "one", std::ios::app) << "2"; // changed in place: the folder's time stays
    const auto edited = LinuxDesktopShortcuts::stamps(sources);
    EXPECT_NE(edited, before);
    std::ofstream(dir.path() / "missing") << "now";
    EXPECT_NE(LinuxDesktopShortcuts::stamps(sources), edited);
}

TEST(LinuxDesktopShortcutsTest, ASessionWithoutADesktopItCanReadGivesNothing) {
    LinuxDesktopShortcuts none([] { return std::optional<SessionDesktop>(); });
    EXPECT_EQ(none.read({"en"}), std::nullopt);
    EXPECT_EQ(none.contentVersion(), "");
    EXPECT_TRUE(none.sources().empty());
}

} // namespace
} // namespace pellam::platform
