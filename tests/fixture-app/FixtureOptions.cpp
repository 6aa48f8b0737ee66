#include "FixtureOptions.h"

#include <charconv>

namespace pellam::fixture {

bool FixtureOptions::parse(int argc, char** argv, FixtureOptions& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--class" || arg == "--title") && i + 1 < argc) {
            (arg == "--class" ? options.className : options.title) = argv[++i];
        } else if (arg == "--slow-hit-tests" && i + 1 < argc) {
            const std::string ms = argv[++i];
            const auto [end, error] =
                std::from_chars(ms.data(), ms.data() + ms.size(), options.slowHitTestsMs);
            if (error != std::errc() || end != ms.data() + ms.size() || options.slowHitTestsMs < 0 ||
                options.slowHitTestsMs > 10'000) {
                return false;
            }
        } else if (!arg.starts_with("--") && options.menus.empty()) {
            options.menus = arg;
        } else {
            return false;
        }
    }
    return !options.menus.empty();
}

} // namespace pellam::fixture
