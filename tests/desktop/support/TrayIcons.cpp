#include "support/TrayIcons.h"

#include <sstream>

#include "support/CommandOutput.h"
#include "support/WindowGeometry.h"

namespace pellam::test {

std::vector<std::string> dockedWindows(pid_t pid) {
    const auto host = runCommand("xdotool search --classname '^panel$' | head -n1");
    const std::string tray = host ? trimmed(host->output) : std::string();
    if (tray.empty()) {
        return {};
    }
    const auto tree =
        runCommand("xwininfo -tree -id " + tray + " | sed -n 's/^ *\\(0x[0-9a-f]*\\) .*/\\1/p'");
    std::istringstream ids(tree ? tree->output : "");
    std::vector<std::string> windows;
    for (std::string id; std::getline(ids, id);) {
        const auto owner = runCommand("xdotool getwindowpid " + id + " 2>/dev/null");
        if (owner && trimmed(owner->output) == std::to_string(pid)) {
            windows.push_back(id);
        }
    }
    return windows;
}

} // namespace pellam::test
