#include "support/ScrapeServiceFixture.h"

#include <utility>

#include "desktop/support/EventLoop.h"

namespace pellam::test {

ScrapeServiceFixture::ScrapeServiceFixture()
    : service(std::make_unique<ScrapeService>(
          cache, workspace, ax,
          std::vector<ShippedShortcutsReader::Source>{{IndexSource::shortcutsWindow, &shortcutsWindows}},
          selfID, clock.clock())) {}

AppIndex ScrapeServiceFixture::makeIndex(std::string bundleID, std::vector<MenuCommand> commands, Date at,
                                         std::string version, bool truncated) {
    AppIndex index;
    index.bundleID = std::move(bundleID);
    index.appName = "Editor";
    index.bundleVersion = std::move(version);
    index.commands = std::move(commands);
    index.truncated = truncated;
    index.scrapedAt = at;
    return index;
}

void ScrapeServiceFixture::settle(double seconds) {
    (void)waitUntil([] { return false; }, seconds);
}

} // namespace pellam::test
