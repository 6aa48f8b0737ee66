#include "WindowGeometry.h"

#include <cstdlib>
#include <sstream>

#include "CommandOutput.h"

namespace pellam::test {

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

std::optional<WindowGeometry> WindowGeometry::of(const std::string& window) {
    const auto out = runCommand("xwininfo -id " + window);
    if (!out || out->status != 0) {
        return std::nullopt;
    }
    WindowGeometry g;
    std::istringstream lines(out->output);
    for (std::string line; std::getline(lines, line);) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        const auto name = trimmed(line.substr(0, colon));
        const long value = std::atol(line.c_str() + colon + 1);
        if (name.ends_with("Absolute upper-left X")) {
            g.x = value;
        } else if (name.ends_with("Absolute upper-left Y")) {
            g.y = value;
        } else if (name.ends_with("Width")) {
            g.width = value;
        } else if (name.ends_with("Height")) {
            g.height = value;
        }
    }
    return g;
}

} // namespace pellam::test
