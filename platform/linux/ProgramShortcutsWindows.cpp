#include "ProgramShortcutsWindows.h"

#include "AtomicFile.h"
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

bool mayBeShortcutsWindow(const std::string& path) {
    const auto name = std::filesystem::path(path).filename().string();
    return name.ends_with(".ui") &&
           (name.find("shortcuts") != std::string::npos || name.find("help-overlay") != std::string::npos);
}

} // namespace

std::optional<ProgramShortcutsWindows::Found>
ProgramShortcutsWindows::windowIn(const std::filesystem::path& file) {
    if (isBundleFile(file)) {
        const auto bytes = AtomicFile::read(file, largestBundle);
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

std::optional<ProgramShortcutsWindows::Found>
ProgramShortcutsWindows::windowIn(const GResourceBundle& bundle, const std::filesystem::path& file) {
    for (const auto& path : bundle.files()) {
        if (!mayBeShortcutsWindow(path)) {
            continue;
        }
        const auto text = bundle.file(path, largestWindow);
        if (auto window = text ? ShortcutsWindow::parse(*text) : std::nullopt;
            window && !window->groups().empty()) {
            return Found{std::move(*window), path};
        }
        Log::info("shortcuts window: " + path + " in " + file.string() +
                  " is too large or not a window of shortcuts");
    }
    return std::nullopt;
}

std::vector<std::string> ProgramShortcutsWindows::domains(const Found& found,
                                                          const std::filesystem::path& program) {
    if (!found.window.domain().empty()) {
        return {found.window.domain()};
    }
    std::vector<std::string> domains;
    if (!program.empty()) {
        domains.push_back(program.filename().string());
    }
    // The folders above the file, up to the first of the toolkit's own ("gtk", "ui").
    std::string id;
    for (const auto& part : std::filesystem::path(found.resourcePath).parent_path().relative_path()) {
        if (part == "gtk" || part == "ui") {
            break;
        }
        id += (id.empty() ? "" : ".") + part.string();
    }
    if (!id.empty() && std::find(domains.begin(), domains.end(), id) == domains.end()) {
        domains.push_back(id);
    }
    return domains;
}

ProgramShortcutsWindows::ProgramShortcutsWindows(std::vector<std::filesystem::path> localeFolders)
    : localeFolders_(std::move(localeFolders)) {}

std::vector<ShippedShortcuts::Group>
ProgramShortcutsWindows::read(std::int32_t pid, const std::vector<std::string>& languages) {
    if (pid <= 0) {
        return {};
    }
    const auto files = programFiles(pid);
    std::optional<Found> found;
    for (const auto& file : files) {
        if ((found = windowIn(file))) {
            break;
        }
    }
    if (!found) {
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
    std::optional<MoCatalog> catalog;
    for (const auto& domain : domains(*found, error ? std::filesystem::path() : program)) {
        if ((catalog = MoCatalog::open(folders, domain, languages))) {
            break;
        }
    }
    const auto translated = [&catalog](const ShortcutsWindow::Text& text) {
        if (text.translatable && catalog) {
            if (auto translation = catalog->translate(text.context, text.text)) {
                return *translation;
            }
        }
        return text.text;
    };

    std::vector<Group> groups;
    for (const auto& group : found->window.groups()) {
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
