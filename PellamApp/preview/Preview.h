#pragma once

#include <string>
#include <vector>

#include "shell/PlatformServices.h"

namespace pellam {

// The diagnostic run behind "--preview": reads the menus of running applications, renders each sheet
// to a PNG file and prints a table of how the reads and layouts went.
class Preview {
public:
    // Returns the exit status: 0 when at least one application was rendered, else 1.
    static int run(const std::vector<std::string>& arguments, PlatformServices& platform);
};

} // namespace pellam
