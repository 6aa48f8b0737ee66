#include "SessionDesktop.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

namespace pellam::platform {

namespace {

// The names desktops give themselves in XDG_CURRENT_DESKTOP, compared without case.
constexpr std::array<std::pair<std::string_view, SessionDesktop::Kind>, 9> currentDesktopNames{{
    {"gnome", SessionDesktop::Kind::gnome},
    {"gnome-classic", SessionDesktop::Kind::gnome},
    {"kde", SessionDesktop::Kind::plasma},
    {"plasma", SessionDesktop::Kind::plasma},
    {"sway", SessionDesktop::Kind::sway},
    {"xfce", SessionDesktop::Kind::xfce},
    {"openbox", SessionDesktop::Kind::openbox},
    {"lxde", SessionDesktop::Kind::openbox},
    {"lxqt", SessionDesktop::Kind::openbox},
}};

// The compositor or window manager of each desktop, in the order they are looked for among the processes:
// a desktop's shell before the window managers that also run alone.
constexpr std::array<std::pair<std::string_view, SessionDesktop::Kind>, 8> managerPrograms{{
    {"gnome-shell", SessionDesktop::Kind::gnome},
    {"plasmashell", SessionDesktop::Kind::plasma},
    {"kwin_wayland", SessionDesktop::Kind::plasma},
    {"kwin_x11", SessionDesktop::Kind::plasma},
    {"xfwm4", SessionDesktop::Kind::xfce},
    {"sway", SessionDesktop::Kind::sway},
    {"openbox", SessionDesktop::Kind::openbox},
    {"mutter", SessionDesktop::Kind::gnome},
}};

constexpr std::array<std::string_view, 13> shellPrograms{
    "gnome-shell", "plasmashell", "xfdesktop", "xfce4-panel", "lxpanel",      "lxqt-panel", "pcmanfm-desktop",
    "waybar",      "swaybar",     "swaybg",    "mate-panel",  "budgie-panel", "cinnamon",
};

constexpr std::size_t processLimit = 4096;
constexpr std::size_t commandLineLimit = 64 * 1024;

std::string lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

std::optional<SessionDesktop::Kind> kindOfManager(std::string_view program) {
    for (const auto& [name, kind] : managerPrograms) {
        if (program == name) {
            return kind;
        }
    }
    return std::nullopt;
}

// The words of /proc/PID/cmdline, capped.
std::vector<std::string> commandLine(const std::filesystem::path& folder) {
    std::ifstream file(folder / "cmdline", std::ios::binary);
    std::string text(commandLineLimit, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, file.gcount())));
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = std::min(text.find('\0', start), text.size());
        words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

} // namespace

std::optional<SessionDesktop> SessionDesktop::detect(std::string_view currentDesktop,
                                                     const std::vector<Process>& processes) {
    std::optional<Kind> kind;
    std::string named;
    while (!kind && !currentDesktop.empty()) {
        const auto colon = currentDesktop.find(':');
        const auto name = lowered(currentDesktop.substr(0, colon));
        for (const auto& [known, itsKind] : currentDesktopNames) {
            if (name == known) {
                kind = itsKind;
                named = name;
                break;
            }
        }
        currentDesktop =
            colon == std::string_view::npos ? std::string_view() : currentDesktop.substr(colon + 1);
    }
    const Process* manager = nullptr;
    for (const auto& [name, managed] : managerPrograms) {
        if (kind && managed != *kind) {
            continue;
        }
        const std::string_view program = name;
        const auto found = std::find_if(processes.begin(), processes.end(),
                                        [&](const Process& process) { return process.program == program; });
        if (found != processes.end()) {
            manager = &*found;
            break;
        }
    }
    if (!kind && manager) {
        kind = kindOfManager(manager->program);
    }
    if (!kind) {
        return std::nullopt;
    }
    SessionDesktop desktop;
    desktop.kind = *kind;
    desktop.named = std::move(named);
    if (manager) {
        desktop.manager = *manager;
    }
    return desktop;
}

std::optional<SessionDesktop> SessionDesktop::current() {
    const char* current = std::getenv("XDG_CURRENT_DESKTOP");
    return detect(current ? current : "", userProcesses());
}

std::vector<SessionDesktop::Process> SessionDesktop::userProcesses() {
    std::vector<Process> processes;
    std::error_code error;
    const auto uid = ::getuid();
    for (std::filesystem::directory_iterator entry("/proc", error), end; !error && entry != end;
         entry.increment(error)) {
        const auto name = entry->path().filename().string();
        if (name.empty() ||
            !std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c); })) {
            continue;
        }
        if (processes.size() >= processLimit) {
            break;
        }
        // Only the user's own: another user's compositor configures another session.
        struct stat info {};
        if (::stat(entry->path().c_str(), &info) != 0 || info.st_uid != uid) {
            continue;
        }
        Process process;
        process.pid = static_cast<std::int32_t>(std::strtol(name.c_str(), nullptr, 10));
        process.arguments = commandLine(entry->path());
        std::error_code linkError;
        const auto executable = std::filesystem::read_symlink(entry->path() / "exe", linkError);
        if (!linkError) {
            process.program = executable.filename().string();
        } else if (!process.arguments.empty()) {
            process.program = std::filesystem::path(process.arguments.front()).filename().string();
        }
        if (!process.program.empty()) {
            processes.push_back(std::move(process));
        }
    }
    return processes;
}

std::string SessionDesktop::nameOf(Kind kind) {
    switch (kind) {
    case Kind::gnome:
        return "GNOME";
    case Kind::plasma:
        return "Plasma";
    case Kind::sway:
        return "Sway";
    case Kind::xfce:
        return "Xfce";
    case Kind::openbox:
        return "Openbox";
    }
    return "GNOME";
}

bool SessionDesktop::isShellProgram(std::string_view program) {
    return std::find(shellPrograms.begin(), shellPrograms.end(), program) != shellPrograms.end();
}

std::optional<std::string> SessionDesktop::optionValue(const std::vector<std::string>& arguments,
                                                       const std::vector<std::string_view>& names) {
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        for (const auto name : names) {
            if (argument == name && i + 1 < arguments.size()) {
                return arguments[i + 1];
            }
            if (name.starts_with("--") && argument.starts_with(name) && argument.size() > name.size() &&
                argument[name.size()] == '=') {
                return std::string(argument.substr(name.size() + 1));
            }
        }
    }
    return std::nullopt;
}

} // namespace pellam::platform
