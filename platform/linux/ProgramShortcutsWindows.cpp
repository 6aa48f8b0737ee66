#include "ProgramShortcutsWindows.h"

#include "AtspiKeyBinding.h"
#include "ElfSections.h"
#include "GResourceBundle.h"
#include "MoCatalog.h"
#include "ShortcutsWindow.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace pellam::platform {

namespace {

// The folders the system's own libraries live in: a program's bundle is in its executable or in a library
// of its own, never in the toolkits every program maps.
bool isSystemLibraryFolder(const std::filesystem::path& folder) {
    static const std::set<std::filesystem::path> folders = {
        "/lib",
        "/lib64",
        "/usr/lib",
        "/usr/lib64",
        "/usr/local/lib",
        "/lib/x86_64-linux-gnu",
        "/usr/lib/x86_64-linux-gnu",
        "/lib/aarch64-linux-gnu",
        "/usr/lib/aarch64-linux-gnu",
    };
    return folders.contains(folder);
}

// The program's executable, then the libraries it maps outside the system's library folders.
std::vector<std::filesystem::path> programFiles(std::int32_t pid) {
    const std::filesystem::path process = "/proc/" + std::to_string(pid);
    // Through the process's own link: it reaches the program even when the file was replaced since.
    std::vector<std::filesystem::path> files{process / "exe"};
    std::ifstream maps(process / "maps");
    std::set<std::string> seen;
    for (std::string line; std::getline(maps, line);) {
        const auto slash = line.find('/');
        if (slash == std::string::npos) {
            continue;
        }
        const std::filesystem::path file = line.substr(slash);
        const auto name = file.filename().string();
        if (name.find(".so") == std::string::npos || isSystemLibraryFolder(file.parent_path()) ||
            !seen.insert(file.string()).second) {
            continue;
        }
        files.push_back(file);
    }
    return files;
}

bool mayBeShortcutsWindow(const std::string& path) {
    const auto name = std::filesystem::path(path).filename().string();
    return name.ends_with(".ui") &&
           (name.find("shortcuts") != std::string::npos || name.find("help-overlay") != std::string::npos);
}

std::optional<ShortcutsWindow> windowIn(const std::filesystem::path& file) {
    const auto sections = ElfSections::read(file);
    if (!sections) {
        return std::nullopt;
    }
    for (const auto& section : *sections) {
        if (!section.name.starts_with(".gresource.")) {
            continue;
        }
        const auto bytes = ElfSections::contents(file, section, ProgramShortcutsWindows::largestBundle);
        const auto bundle = bytes ? GResourceBundle::fromData(*bytes) : std::nullopt;
        if (!bundle) {
            continue;
        }
        for (const auto& path : bundle->files()) {
            if (!mayBeShortcutsWindow(path)) {
                continue;
            }
            const auto text = bundle->file(path, ProgramShortcutsWindows::largestWindow);
            if (auto window = text ? ShortcutsWindow::parse(*text) : std::nullopt;
                window && !window->groups().empty()) {
                return window;
            }
        }
    }
    return std::nullopt;
}

} // namespace

ProgramShortcutsWindows::ProgramShortcutsWindows(std::vector<std::filesystem::path> localeFolders)
    : localeFolders_(std::move(localeFolders)) {}

std::vector<ShortcutsWindows::Group>
ProgramShortcutsWindows::read(std::int32_t pid, const std::vector<std::string>& languages) {
    if (pid <= 0) {
        return {};
    }
    const auto files = programFiles(pid);
    std::optional<ShortcutsWindow> window;
    for (const auto& file : files) {
        if ((window = windowIn(file))) {
            break;
        }
    }
    if (!window) {
        return {};
    }

    std::error_code error;
    const auto program = std::filesystem::read_symlink(files.front(), error);
    auto folders = localeFolders_;
    if (folders.empty()) {
        if (!error) {
            folders.push_back((program.parent_path() / "../share/locale").lexically_normal());
        }
        folders.emplace_back("/usr/share/locale");
    }
    const std::string domain = !window->domain().empty() ? window->domain()
                               : error                   ? std::string()
                                                         : program.filename().string();
    const auto catalog = MoCatalog::open(folders, domain, languages);
    const auto translated = [&catalog](const ShortcutsWindow::Text& text) {
        if (text.translatable && catalog) {
            if (auto translation = catalog->translate(text.context, text.text)) {
                return *translation;
            }
        }
        return text.text;
    };

    std::vector<Group> groups;
    for (const auto& group : window->groups()) {
        Group converted{translated(group.title), {}};
        for (const auto& shortcut : group.shortcuts) {
            const auto key = AtspiKeyBinding::parseAccelerator(shortcut.accelerator);
            const auto title = translated(shortcut.title);
            if (key && !title.empty()) {
                converted.shortcuts.push_back({title, key->character, key->virtualKey, key->modifiers});
            }
        }
        if (!converted.shortcuts.empty()) {
            groups.push_back(std::move(converted));
        }
    }
    return groups;
}

} // namespace pellam::platform
