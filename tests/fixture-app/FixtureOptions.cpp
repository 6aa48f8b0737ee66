#include "FixtureOptions.h"

namespace pellam::fixture {

bool FixtureOptions::parse(int argc, char** argv, FixtureOptions& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--class" || arg == "--title") && i + 1 < argc) {
            (arg == "--class" ? options.className : options.title) = argv[++i];
        } else if (!arg.starts_with("--") && options.menus.empty()) {
            options.menus = arg;
        } else {
            return false;
        }
    }
    return !options.menus.empty();
}

} // namespace pellam::fixture
