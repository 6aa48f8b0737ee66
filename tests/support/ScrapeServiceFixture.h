#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppIndex.h"
#include "Date.h"
#include "IndexCache.h"
#include "MenuCommand.h"
#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeShortcutsWindows.h"
#include "platform/fake/FakeWorkspace.h"
#include "scrape/ScrapeService.h"
#include "support/TempDir.h"

namespace pellam::test {

// The scrape service over the fake backend: a fake clock, accessibility tree and workspace, and an index
// cache in a folder of its own. The service is made but not started.
class ScrapeServiceFixture : public testing::Test {
protected:
    static constexpr const char* selfID = "org.pellam.Pellam";

    ScrapeServiceFixture();

    // An index of the application "Editor" as read at `at`.
    static AppIndex makeIndex(std::string bundleID, std::vector<MenuCommand> commands, Date at,
                              std::string version = "1", bool truncated = false);
    // Runs the event loop for a while, for checks that something does not happen.
    static void settle(double seconds = 0.05);

    platform::FakeClock clock;
    platform::FakeAccessibility ax{clock};
    platform::FakeWorkspace workspace;
    platform::FakeShortcutsWindows shortcutsWindows;
    TempDir dir;
    IndexCache cache{dir.path() / "indexes"};
    std::unique_ptr<ScrapeService> service; // last, so it goes first: its worker reads the fake tree
};

} // namespace pellam::test
