#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellam::platform {

// Which desktop the session runs, whose own bindings make the desktop's sheet: told by
// XDG_CURRENT_DESKTOP, else by the programs running (a bare window manager sets nothing).
class SessionDesktop {
public:
    enum class Kind { gnome, plasma, sway, xfce, openbox };

    struct Process {
        std::int32_t pid = 0;
        std::string program;                // the file name of its executable, else its command name
        std::vector<std::string> arguments; // its command line, the program first
    };

    Kind kind = Kind::gnome;
    // The entry of XDG_CURRENT_DESKTOP that named it, in lower case ("lxqt" for Openbox under LXQt); empty
    // when the processes told.
    std::string named;
    // The desktop's compositor or window manager, when it runs as the user's process: its command line
    // may name the configuration it reads.
    std::optional<Process> manager;

    // The session's desktop, from `currentDesktop` (XDG_CURRENT_DESKTOP, a colon list, first known
    // entry wins) and the processes; absent when it is none of the kinds.
    static std::optional<SessionDesktop> detect(std::string_view currentDesktop,
                                                const std::vector<Process>& processes);
    // The desktop of this session, from the environment and /proc.
    static std::optional<SessionDesktop> current();
    // The processes of the user running this program, at most a few thousand.
    static std::vector<Process> userProcesses();

    // The desktop's name as it calls itself: "GNOME", "Plasma", "Sway", "Xfce", "Openbox".
    static std::string nameOf(Kind kind);
    // A program of a desktop's own shell (overview, panels, desktop background), whose windows are the
    // desktop rather than an application.
    static bool isShellProgram(std::string_view program);
    // The value of the command line option `option` ("-c", "--config"), as "-c FILE", "--config FILE" or
    // "--config=FILE"; absent when the command line has none.
    static std::optional<std::string> optionValue(const std::vector<std::string>& arguments,
                                                  const std::vector<std::string_view>& names);
};

} // namespace pellam::platform
