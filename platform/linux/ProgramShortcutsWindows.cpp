#include "ProgramShortcutsWindows.h"

#include "AtspiKeyBinding.h"
#include "ElfSections.h"
#include "GResourceBundle.h"
#include "Log.h"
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

bool isBundleFile(const std::filesystem::path& file) {
    return file.extension() == ".gresource";
}

// The program's executable, then the libraries it maps outside the system's library folders and the
// resource bundles it maps from files of their own (as GJS and Python programs load theirs).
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
        const bool library =
            name.find(".so") != std::string::npos && !isSystemLibraryFolder(file.parent_path());
        if (!(library || isBundleFile(file)) || !seen.insert(file.string()).second) {
            continue;
        }
        files.push_back(file);
    }
    return files;
}

// A whole file, when it is no larger than `limit`.
std::optional<std::string> fileContents(const std::filesystem::path& file, std::uint64_t limit) {
    std::ifstream in(file, std::ios::binary);
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (!in || error || size > limit) {
        return std::nullopt;
    }
    std::string bytes(size, '\0');
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size))) {
        return std::nullopt;
    }
    return bytes;
}

bool mayBeShortcutsWindow(const std::string& path) {
    const auto name = std::filesystem::path(path).filename().string();
    return name.ends_with(".ui") &&
           (name.find("shortcuts") != std::string::npos || name.find("help-overlay") != std::string::npos);
}

} // namespace

std::optional<ShortcutsWindow> ProgramShortcutsWindows::windowIn(const std::filesystem::path& file) {
    if (isBundleFile(file)) {
        const auto bytes = fileContents(file, largestBundle);
        const auto bundle = bytes ? GResourceBundle::fromData(*bytes) : std::nullopt;
        if (!bundle) {
            Log::info("shortcuts window: the resource bundle " + file.string() +
                      " is damaged, missing or too large");
            return std::nullopt;
        }
        return windowIn(*bundle, file);
    }
    const auto sections = ElfSections::read(file);
    if (!sections) {
        Log::info("shortcuts window: " + file.string() + " cannot be read as a program");
        return std::nullopt;
    }
    for (const auto& section : *sections) {
        if (!section.name.starts_with(".gresource.")) {
            continue;
        }
        const auto bytes = ElfSections::contents(file, section, largestBundle);
        const auto bundle = bytes ? GResourceBundle::fromData(*bytes) : std::nullopt;
        if (!bundle) {
            Log::info("shortcuts window: the resource bundle " + section.name + " of " + file.string() +
                      " is damaged, missing or too large");
            continue;
        }
        if (auto window = windowIn(*bundle, file)) {
            return window;
        }
    }
    return std::nullopt;
}

std::optional<ShortcutsWindow> ProgramShortcutsWindows::windowIn(const GResourceBundle& bundle,
                                                                 const std::filesystem::path& file) {
    for (const auto& path : bundle.files()) {
        if (!mayBeShortcutsWindow(path)) {
            continue;
        }
        const auto text = bundle.file(path, largestWindow);
        if (auto window = text ? ShortcutsWindow::parse(*text) : std::nullopt;
            window && !window->groups().empty()) {
            return window;
        }
        Log::info("shortcuts window: " + path + " in " + file.string() +
                  " is too large or not a window of shortcuts");
    }
    return std::nullopt;
}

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
