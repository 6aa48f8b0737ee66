#pragma once

#include <string>

namespace pellam::fixture {

// The command line both fixture apps take: MENUS.json [--class NAME] [--title TITLE].
struct FixtureOptions {
    std::string menus;
    std::string className;
    std::string title = "Pellam fixture";

    // False when the arguments are not of that form.
    static bool parse(int argc, char** argv, FixtureOptions& options);
};

} // namespace pellam::fixture
