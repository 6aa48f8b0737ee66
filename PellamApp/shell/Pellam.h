#pragma once

#include <optional>
#include <string>
#include <vector>

#include "PlatformServices.h"

namespace pellam {

// The program entry: the tray application, or the one-shot preview run when asked for on the command
// line. The application object must exist before either starts.
class Pellam {
public:
    static constexpr const char* bundleID = "org.pellam.Pellam";

    // Runs the mode the arguments ask for (the program path first) and returns the exit status.
    static int main(const std::vector<std::string>& arguments, PlatformServices platform);
    // The arguments that follow the first exact "--preview" after the program path, when there is one.
    static std::optional<std::vector<std::string>>
    previewArguments(const std::vector<std::string>& arguments);
};

} // namespace pellam
