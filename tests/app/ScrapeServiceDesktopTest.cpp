// The desktop's own index beside the applications': in front while no application is, cached, and read
// again only when what it comes from changes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "desktop/support/EventLoop.h"
#include "platform/fake/FakeDesktopShortcuts.h"
#include "platform/fake/FakeMenuBuilder.h"
#include "support/ScrapeServiceFixture.h"

namespace pellam {
namespace {

using namespace platform;
using M = FakeMenuBuilder;
using test::waitUntil;

constexpr auto editorID = "org.example.Editor";
constexpr std::int64_t noCommand = 8; // the accessibility mask's bit for "no Super"
constexpr std::int64_t controlAlt = 4 | 2 | noCommand;

DesktopShortcuts::Bindings gnome(const std::string& lockKey = "l") {
    return {"GNOME",
            {{"Navigation", {{"Switch to workspace 1", std::nullopt, 115, 0}}},
             {"System",
              {{"Lock screen", lockKey, std::nullopt, 0}, {"Log out", std::nullopt, 117, controlAlt}}}}};
}

class ScrapeServiceDesktopTest : public test::ScrapeServiceFixture {
protected:
    ScrapeServiceDesktopTest() {
        desktop.set(gnome(), "v1");
        service->useDesktop(desktop);
        service->shipped.languages = {"de"};
        QObject::connect(service.get(), &ScrapeService::desktopReadFinished, [this] { ++desktopReads; });
    }
    // The service first: its reads use the desktop.
    ~ScrapeServiceDesktopTest() override { service.reset(); }

    void launchEditor() {
        ax.addApplication(10,
                          M::menuBar({M::topMenu("File", {M::item("Save", FakeShortcut{"s", {}, {}, 0})})}));
        workspace.launch({10, editorID, "Editor", "", "1", true});
    }

    FakeDesktopShortcuts desktop;
    int desktopReads = 0;
};

TEST_F(ScrapeServiceDesktopTest, TheDesktopIsInFrontWhenNoApplicationIsAndItsKeysCountWhicheverIs) {
    launchEditor();
    service->start();
    ASSERT_TRUE(waitUntil([&] { return service->index().has_value(); }));
    ASSERT_TRUE(service->desktopInFront());
    EXPECT_EQ(service->frontmost()->name, "GNOME");
    EXPECT_EQ(service->frontmost()->icon, std::string(ScrapeService::desktopIcon));
    const AppIndex index = *service->index();
    EXPECT_EQ(index.bundleID, ScrapeService::desktopBundleID);
    EXPECT_EQ(index.source, IndexSource::desktopBindings);
    ASSERT_EQ(index.commands.size(), 3u);
    EXPECT_EQ(index.commands[0].menu, "Navigation");
    EXPECT_EQ(index.commands[2].title, "Log out");
    EXPECT_EQ(index.commands[2].combo.display(), "⌃⌥⌦");
    EXPECT_EQ(desktop.lastLanguages(), std::vector<std::string>{"de"});
    EXPECT_EQ(cache.anyIndex(std::string(ScrapeService::desktopBundleID)), index);

    // An application comes forward: its index is in front, the desktop's keys still count.
    workspace.activate(10);
    ASSERT_TRUE(waitUntil([&] { return service->index() && service->index()->bundleID == editorID; }));
    EXPECT_FALSE(service->desktopInFront());
    EXPECT_EQ(service->desktopCombos().size(), 3u);
    EXPECT_EQ(service->desktopCombos().at(index.commands[1].combo).title, "Lock screen");

    // The user clicks the desktop's background, then brings up the shell's overview from the editor.
    workspace.showDesktop();
    ASSERT_TRUE(waitUntil([&] { return service->desktopInFront(); }));
    EXPECT_EQ(service->index(), index);
    workspace.activate(10);
    ASSERT_TRUE(waitUntil([&] { return !service->desktopInFront(); }));
    workspace.launch({30, "org.gnome.Shell", "GNOME Shell", "", "1", true, true});
    workspace.activate(30);
    ASSERT_TRUE(waitUntil([&] { return service->desktopInFront(); }));
    EXPECT_EQ(service->index(), index);
    EXPECT_EQ(desktop.reads(), 1) << "nothing the bindings come from changed";
}

TEST_F(ScrapeServiceDesktopTest, TheBindingsAreReadAgainOnlyWhenWhatTheyComeFromOrTheLanguagesChange) {
    // Stored by an earlier session with the same content version: shown at once, not read.
    {
        ScrapeService earlier(cache, workspace, ax, {}, selfID, clock.clock());
        earlier.useDesktop(desktop);
        earlier.shipped.languages = {"de"};
        int finished = 0;
        QObject::connect(&earlier, &ScrapeService::desktopReadFinished, [&] { ++finished; });
        earlier.start();
        ASSERT_TRUE(waitUntil([&] { return finished == 1; }));
    }
    ASSERT_EQ(desktop.reads(), 1);
    service->start();
    ASSERT_TRUE(service->desktopIndex()) << "the cached index is there before any read";
    ASSERT_TRUE(waitUntil([&] { return desktopReads == 1; }));
    EXPECT_EQ(desktop.reads(), 1);

    service->refreshDesktop();
    ASSERT_TRUE(waitUntil([&] { return desktopReads == 2; }));
    EXPECT_EQ(desktop.reads(), 1);

    // A binding changed in the desktop's settings.
    desktop.set(gnome("k"), "v2");
    service->refreshDesktop();
    ASSERT_TRUE(waitUntil([&] { return desktopReads == 3; }));
    EXPECT_EQ(desktop.reads(), 2);
    EXPECT_EQ(service->desktopIndex()->commands[1].combo.key, "K");
    EXPECT_EQ(service->index(), service->desktopIndex());
    EXPECT_EQ(cache.anyIndex(std::string(ScrapeService::desktopBundleID))->sourceVersion, "v2");

    // The user's languages change: the titles are asked for again.
    service->shipped.languages = {"fr"};
    service->refreshDesktop();
    ASSERT_TRUE(waitUntil([&] { return desktopReads == 4; }));
    EXPECT_EQ(desktop.reads(), 3);
    EXPECT_EQ(desktop.lastLanguages(), std::vector<std::string>{"fr"});
}

TEST_F(ScrapeServiceDesktopTest, AChangeToAFileTheBindingsComeFromReadsThemAgain) {
    const auto file = dir.path() / "kglobalshortcutsrc";
    std::ofstream(file) << "[kwin]\n";
    desktop.setSources({file, dir.path() / "missing"});
    service->start();
    ASSERT_TRUE(waitUntil([&] { return desktopReads == 1; }));

    desktop.set(gnome("k"), "v2");
    std::ofstream(file, std::ios::app) << "Lock=Meta+K,none,Lock\n";
    ASSERT_TRUE(waitUntil([&] { return desktop.reads() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return service->desktopIndex()->commands[1].combo.key == "K"; }));

    // Watched again after the read, also when the file was replaced.
    desktop.set(gnome("j"), "v3");
    std::filesystem::remove(file);
    std::ofstream(file) << "[kwin]\n";
    ASSERT_TRUE(waitUntil([&] { return desktop.reads() == 3; }));

    // A source that was missing, as the settings folder of a user who never changed a setting.
    desktop.set(gnome("h"), "v4");
    std::filesystem::create_directory(dir.path() / "missing");
    ASSERT_TRUE(waitUntil([&] { return desktop.reads() == 4; })) << desktop.reads();
}

TEST_F(ScrapeServiceDesktopTest, ADesktopThatCannotBeReadShowsNothingAndNoApplicationsIndex) {
    desktop.set(std::nullopt, "");
    launchEditor();
    workspace.activate(10);
    service->start();
    ASSERT_TRUE(waitUntil([&] { return service->index() && service->index()->bundleID == editorID; }));
    workspace.showDesktop();
    ASSERT_TRUE(waitUntil([&] { return service->desktopInFront(); }));
    ASSERT_TRUE(waitUntil([&] { return desktopReads >= 1; }));
    EXPECT_FALSE(service->index());
    EXPECT_FALSE(service->desktopIndex());
    EXPECT_TRUE(service->desktopCombos().empty());
}

} // namespace
} // namespace pellam
