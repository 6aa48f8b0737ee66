#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "AXElement.h"
#include "Date.h"
#include "MenuCommand.h"
#include "platform/Accessibility.h"

namespace pellam {

// Reads one application's menu bar into its shortcut-bearing commands, bounded by a per-request
// timeout, a total time budget (which the backend is told too, so that it stops between its own calls),
// a depth limit, an item limit and a limit on the text kept. Holds settings only; each scrape owns its
// state, so scrapes of different applications may run on different threads.
class MenuScraper {
public:
    struct Result {
        std::vector<MenuCommand> commands; // in menu-bar order
        std::vector<std::string> unreadableMenus;
        std::int64_t visited = 0; // menu items examined
        bool truncated = false;
        bool operator==(const Result&) const = default;
    };

    explicit MenuScraper(platform::Accessibility& ax, Clock now = Date::now);

    Result scrape(std::int32_t pid) const;

    float timeout = 0.3f;     // every request of a read
    float coldTimeout = 2.5f; // the one retry of the menu-bar request
    int maxDepth = 4;         // top-level menus are depth 0
    std::int64_t maxItems = 4000;
    double budget = 2.0; // seconds for the whole read
    // The menu, title and matching-key texts of the commands together: an index stays small enough to
    // keep, store and lay out, whatever the application calls its items.
    std::size_t maxTextBytes = 256 * 1024;

private:
    struct Walk;
    void walk(const AXElement& menu, int depth, Walk& state) const;

    platform::Accessibility* ax_;
    Clock now_;
};

} // namespace pellam
