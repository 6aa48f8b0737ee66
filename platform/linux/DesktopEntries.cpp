#include "DesktopEntries.h"

#include "ProcessInfo.h"
#include "desktop/SessionDesktop.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <set>
#include <string_view>
#include <system_error>

namespace pellam::platform {
namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
    return text;
}

std::filesystem::file_time_type stampOf(const std::filesystem::path& folder) {
    std::error_code error;
    const auto stamp = std::filesystem::last_write_time(folder, error);
    return error ? std::filesystem::file_time_type::min() : stamp;
}

} // namespace

std::vector<std::filesystem::path> DesktopEntries::dataDirectories() {
    std::vector<std::filesystem::path> out;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (dataHome != nullptr && *dataHome == '/') {
        out.emplace_back(dataHome);
    } else if (home != nullptr && *home != '\0') {
        out.push_back(std::filesystem::path(home) / ".local/share");
    }
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::string dirs = dataDirs != nullptr && *dataDirs != '\0' ? dataDirs : "/usr/local/share:/usr/share";
    for (std::size_t start = 0; start <= dirs.size();) {
        const auto end = std::min(dirs.find(':', start), dirs.size());
        if (end > start && dirs[start] == '/') {
            out.emplace_back(dirs.substr(start, end - start));
        }
        start = end + 1;
    }
    return out;
}

DesktopEntries::DesktopEntries(std::vector<std::filesystem::path> directories) {
    for (auto& dir : directories) {
        folders_.push_back(dir / "applications");
    }
}

std::optional<DesktopEntry> DesktopEntries::match(const Identity& identity) {
    refresh();
    const auto wmClass = lower(identity.windowClass);
    const auto instance = lower(identity.windowInstance);
    const auto namesWindow = [&](const std::string& name) {
        return !name.empty() && (name == wmClass || name == instance);
    };
    const auto namedByWindow = [&](const DesktopEntry& entry) {
        return std::any_of(identity.desktopIDs.begin(), identity.desktopIDs.end(), [&](std::string id) {
            if (id.ends_with(".desktop")) {
                id.resize(id.size() - std::string_view(".desktop").size());
            }
            return id == entry.id();
        });
    };
    const auto byStartupWMClass = [&](const DesktopEntry& entry) {
        return namesWindow(lower(entry.startupWMClass()));
    };
    const auto byID = [&](const DesktopEntry& entry) {
        const auto id = lower(entry.id());
        const auto dot = id.rfind('.');
        return namesWindow(id) || (dot != std::string::npos && namesWindow(id.substr(dot + 1)));
    };
    const auto byProgram = [&](const DesktopEntry& entry) {
        const auto program = entry.program();
        return !program.empty() && (program == identity.executable || program == identity.windowInstance);
    };

    for (const auto& rule : std::initializer_list<std::function<bool(const DesktopEntry&)>>{
             namedByWindow, byStartupWMClass, byID, byProgram}) {
        const DesktopEntry* best = nullptr;
        int bestRank = -1;
        for (const auto& entry : entries_) {
            if (!rule(entry)) {
                continue;
            }
            // A program that ships several entries (mousepad and its settings dialog) is named by the one
            // shown in menus that starts it plainly; on a tie the earlier entry stays.
            const int rank = (entry.displayed() ? 2 : 0) + (entry.plainExec() ? 1 : 0);
            if (rank > bestRank) {
                best = &entry;
                bestRank = rank;
            }
        }
        if (best != nullptr) {
            return *best;
        }
    }
    return std::nullopt;
}

void DesktopEntries::refresh() {
    std::vector<std::filesystem::file_time_type> stamps;
    for (const auto& folder : folders_) {
        stamps.push_back(stampOf(folder));
    }
    if (loaded_ && stamps == stamps_) {
        return;
    }
    stamps_ = std::move(stamps);
    loaded_ = true;
    entries_.clear();
    std::set<std::string> seen;
    for (const auto& folder : folders_) {
        std::error_code error;
        // Sorted, so that which entry wins does not depend on the order the folder lists them.
        std::vector<std::filesystem::path> files;
        for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            if (it->path().extension() == ".desktop") {
                files.push_back(it->path());
            }
        }
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            // The desktop id: the path below the folder with "/" as "-", without ".desktop".
            auto id = file.lexically_relative(folder).replace_extension().string();
            std::replace(id.begin(), id.end(), '/', '-');
            if (!seen.insert(id).second) {
                continue;
            }
            if (auto entry = DesktopEntry::load(file, id)) {
                entries_.push_back(std::move(*entry));
            }
        }
    }
}

std::vector<std::string> DesktopEntries::nameLocales() {
    std::vector<std::string> locales;
    if (const char* list = std::getenv("LANGUAGE"); list != nullptr && *list != '\0') {
        std::string_view rest = list;
        while (!rest.empty()) {
            const auto colon = rest.find(':');
            if (colon != 0) {
                locales.emplace_back(rest.substr(0, colon));
            }
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
        return locales;
    }
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            locales.emplace_back(value);
            break;
        }
    }
    return locales;
}

RunningApplication DesktopEntries::describe(std::int32_t pid, Identity identity,
                                            const std::string& fallbackID, bool regular) {
    RunningApplication app;
    app.pid = pid;
    app.regular = regular;
    if (const auto executable = ProcessInfo::executable(pid)) {
        identity.executable = executable->filename().string();
        app.desktopShell = SessionDesktop::isShellProgram(identity.executable);
    }
    if (const auto entry = match(identity)) {
        app.bundleID = entry->id();
        app.name = entry->name(nameLocales());
        app.icon = entry->icon();
    } else {
        app.bundleID = fallbackID;
    }
    if (app.name.empty()) {
        app.name = app.bundleID;
    }
    app.bundleVersion = ProcessInfo::buildIdentity(pid);
    return app;
}

} // namespace pellam::platform
