#pragma once

#include <string>

namespace pellam::fixture {

// The command line both fixture apps take: MENUS.json [--class NAME] [--title TITLE] [--slow-hit-tests MS].
struct FixtureOptions {
    std::string menus;
    std::string className;
    std::string title = "Pellam fixture";
    // The GTK app only: how long it keeps its main loop busy before it says which accessible lies at a
    // point, or where one is. 0: it answers at once.
    int slowHitTestsMs = 0;

    // False when the arguments are not of that form.
    static bool parse(int argc, char** argv, FixtureOptions& options);
};

} // namespace pellam::fixture
