#pragma once

#include <string>

namespace pellam::fixture {

// The command line both fixture apps take: MENUS.json [--class NAME] [--title TITLE] [--slow-hit-tests MS].
struct FixtureOptions {
    std::string menus;
    std::string className;
    std::string title = "Pellam fixture";
    // The GTK app only: how long it takes to say which accessible lies at a point, or where one is. Its main
    // loop runs meanwhile: an application slow to answer, not a frozen one. 0: it answers at once.
    int slowHitTestsMs = 0;

    // False when the arguments are not of that form.
    static bool parse(int argc, char** argv, FixtureOptions& options);
};

} // namespace pellam::fixture
