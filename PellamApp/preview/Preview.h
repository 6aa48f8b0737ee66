#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "AppIndex.h"
#include "shell/PlatformServices.h"

namespace pellam {

// The diagnostic run behind "--preview": reads the menus of running applications, renders each sheet
// to a PNG file and prints a table of how the reads and layouts went.
class Preview {
public:
    // This program's own bundle identifier; it never previews itself.
    static constexpr std::string_view ownBundleID = "org.pellam.Pellam";
    // Written to stderr when the process may not read other applications.
    static constexpr std::string_view untrustedMessage =
        "No Accessibility access for this process.\n\nRun the binary from a terminal that has it \u2014 the "
        "grant is\ninherited \u2014 rather than the signed bundle.\n";

    // How long the event loop runs after bringing an application forward (so it is in front when its
    // menus are read) and after showing its sheet (so it is drawn), in seconds.
    struct Waits {
        double activation = 0.9;
        double shown = 0.45;
    };

    // Returns the exit status: 0 when at least one application was rendered, else 1.
    static int run(const std::vector<std::string>& arguments, PlatformServices& platform);
    static int run(const std::vector<std::string>& arguments, PlatformServices& platform, Waits waits);

    // The image file of an application: its name with "/" and " " made into "-", and ".png".
    static std::string fileName(std::string_view appName);

private:
    static void render(const platform::RunningApplication& app, const std::string& directory,
                       PlatformServices& platform, const Waits& waits);
    // The sheet of the desktop's own bindings; false when there are none.
    static bool renderDesktop(const std::string& directory, PlatformServices& platform, const Waits& waits);
    // Shows the sheet of the index, writes its picture and prints its row.
    static void show(const AppIndex& index, const std::string& icon, std::int64_t ms, bool truncated,
                     const std::string& directory, const Waits& waits);
};

} // namespace pellam
