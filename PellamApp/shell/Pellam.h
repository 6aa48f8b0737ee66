#pragma once

#include "CommandLine.h"
#include "PlatformServices.h"

namespace pellam {

// The program entry: the tray application, or the one-shot preview run when asked for on the command
// line. The application object must exist before either starts.
class Pellam {
public:
    static constexpr const char* bundleID = "org.pellam.Pellam";

    // Runs the tray program or the preview, as the command line asks, and returns the exit status.
    static int main(const CommandLine& commandLine, PlatformServices platform);
};

} // namespace pellam
