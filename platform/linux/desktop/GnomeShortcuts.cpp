#include "GnomeShortcuts.h"

#include "AtomicFile.h"
#include "Log.h"
#include "platform/linux/AtspiKeyBinding.h"
#include "platform/linux/MoCatalog.h"
#include "platform/linux/desktop/GnomeKeybindingList.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

namespace pellam::platform {

namespace {

// What is read at most: no desktop installs more, or larger, lists.
constexpr std::size_t largestList = 1u << 20;
constexpr std::size_t mostLists = 256;
constexpr std::size_t mostFolderEntries = 4096;
constexpr std::size_t mostEntries = 4096;
constexpr std::size_t mostFolders = 64;

// The window managers GNOME Settings shows the lists of when it cannot ask the running one: GNOME's.
constexpr std::string_view windowManagers[] = {"Mutter", "GNOME Shell"};

// The lists of a folder, by file name.
std::vector<std::filesystem::path> listsIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    for (std::size_t seen = 0;
         !error && it != std::filesystem::directory_iterator() && seen < mostFolderEntries;
         it.increment(error), ++seen) {
        std::error_code unreadable;
        if (it->path().extension() == ".xml" && it->is_regular_file(unreadable)) {
            files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A section of the panel: the lists of one title (GNOME Settings' id for it) within one group.
struct Section {
    bool system = false;
    std::string id;
    ShippedShortcuts::Group group;
};

// The shortcuts of a binding's accelerators that name a key Pellam can show, each once.
void addShortcuts(std::vector<ShippedShortcuts::Shortcut>& into, const std::string& title,
                  const std::vector<std::string>& accelerators) {
    const auto first = into.size();
    for (const auto& accelerator : accelerators) {
        const auto key = AtspiKeyBinding::parseAccelerator(accelerator);
        if (!key) {
            continue;
        }
        ShippedShortcuts::Shortcut shortcut{.title = title,
                                            .character = key->character,
                                            .virtualKey = key->virtualKey,
                                            .modifiers = key->modifiers};
        if (std::find(into.begin() + static_cast<std::ptrdiff_t>(first), into.end(), shortcut) ==
            into.end()) {
            into.push_back(std::move(shortcut));
        }
    }
}

std::vector<std::filesystem::path> dataFolders() {
    const char* variable = std::getenv("XDG_DATA_DIRS");
    std::string_view dirs =
        variable != nullptr && *variable != '\0' ? variable : "/usr/local/share:/usr/share";
    std::vector<std::filesystem::path> folders;
    while (!dirs.empty() && folders.size() < mostFolders) {
        const auto end = std::min(dirs.find(':'), dirs.size());
        auto folder = std::filesystem::path(dirs.substr(0, end)).lexically_normal();
        dirs.remove_prefix(std::min(end + 1, dirs.size()));
        // "/usr/share/" is "/usr/share".
        if (!folder.has_filename() && folder.has_parent_path() && folder != folder.root_path()) {
            folder = folder.parent_path();
        }
        // XDG base directories that are relative are ignored.
        if (folder.is_absolute() && std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            folders.push_back(std::move(folder));
        }
    }
    return folders;
}

} // namespace

GnomeShortcuts::GnomeShortcuts(Locations locations, GSettingsValues values)
    : locations_(std::move(locations)), values_(std::move(values)) {}

GnomeShortcuts::Locations GnomeShortcuts::environmentLocations() {
    Locations locations;
    for (const auto& folder : dataFolders()) {
        locations.keybindingFolders.push_back(folder / "gnome-control-center" / "keybindings");
        locations.localeFolders.push_back(folder / "locale");
    }
    // Where GNOME Settings finds its own catalog, whatever the data folders are.
    const std::filesystem::path systemLocale = "/usr/share/locale";
    if (std::find(locations.localeFolders.begin(), locations.localeFolders.end(), systemLocale) ==
        locations.localeFolders.end()) {
        locations.localeFolders.push_back(systemLocale);
    }
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (config != nullptr && std::filesystem::path(config).is_absolute()) {
        locations.settingsFolder = std::filesystem::path(config) / "dconf";
    } else if (home != nullptr && std::filesystem::path(home).is_absolute()) {
        locations.settingsFolder = std::filesystem::path(home) / ".config" / "dconf";
    }
    return locations;
}

GnomeShortcuts GnomeShortcuts::fromEnvironment() {
    return GnomeShortcuts(environmentLocations(), GSettingsValues());
}

std::vector<ShippedShortcuts::Group> GnomeShortcuts::read(const std::vector<std::string>& languages) const {
    // The lists, in the order GNOME Settings reads them.
    std::vector<GnomeKeybindingList> lists;
    std::set<std::filesystem::path> names;
    std::size_t entries = 0;
    for (const auto& folder : locations_.keybindingFolders) {
        for (const auto& file : listsIn(folder)) {
            if (lists.size() >= mostLists || entries >= mostEntries) {
                break;
            }
            if (!names.insert(file.filename()).second) {
                continue;
            }
            std::error_code error;
            if (std::filesystem::file_size(file, error) > largestList && !error) {
                Log::error("GNOME keybinding list " + file.string() + " is too large to read");
                continue;
            }
            const auto text = AtomicFile::read(file, largestList);
            if (!text) {
                Log::error("GNOME keybinding list " + file.string() + " cannot be read");
                continue;
            }
            auto list = GnomeKeybindingList::parse(*text, mostEntries - entries);
            if (list.error) {
                Log::error("GNOME keybinding list " + file.string() + " is damaged, " + *list.error);
            }
            const bool forGnome =
                list.windowManager.empty() || std::find(std::begin(windowManagers), std::end(windowManagers),
                                                        list.windowManager) != std::end(windowManagers);
            if (!list.title.empty() && !list.entries.empty() && forGnome) {
                entries += list.entries.size();
                lists.push_back(std::move(list));
            }
        }
    }

    // Each schema's settings are opened once.
    std::map<std::string, std::vector<std::string>> keys;
    for (const auto& list : lists) {
        for (const auto& entry : list.entries) {
            keys[entry.schema].push_back(entry.key);
        }
    }
    std::map<std::string, std::unordered_map<std::string, std::vector<std::string>>> values;
    for (const auto& [schema, schemaKeys] : keys) {
        values.emplace(schema, values_.accelerators(schema, schemaKeys));
    }

    std::map<std::string, std::optional<MoCatalog>> catalogs;
    const auto translate = [&](const std::string& domain, const std::string& context,
                               const std::string& text) {
        auto found = catalogs.find(domain);
        if (found == catalogs.end()) {
            found =
                catalogs.emplace(domain, MoCatalog::open(locations_.localeFolders, domain, languages)).first;
        }
        if (found->second) {
            if (auto translated = found->second->translate(context, text)) {
                return std::move(*translated);
            }
        }
        return text;
    };

    // Lists of the same title within a group are one section, titled as the first; a key an earlier
    // entry of the group has given, even as a hidden binding, is not given again.
    std::vector<Section> sections;
    std::set<std::pair<bool, std::string>> shown;
    for (const auto& list : lists) {
        const bool system = list.group == "system";
        auto section = std::find_if(sections.begin(), sections.end(), [&](const Section& candidate) {
            return candidate.system == system && candidate.id == list.title;
        });
        if (section == sections.end()) {
            sections.push_back(
                {.system = system, .id = list.title, .group = {translate(list.domain, "", list.title), {}}});
            section = sections.end() - 1;
        }
        for (const auto& entry : list.entries) {
            const auto& schemaValues = values[entry.schema];
            const auto accelerators = schemaValues.find(entry.key);
            if (accelerators == schemaValues.end() || !shown.emplace(system, entry.key).second ||
                entry.hidden) {
                continue;
            }
            addShortcuts(section->group.shortcuts, translate(list.domain, entry.context, entry.description),
                         accelerators->second);
        }
    }

    // The panel sorts its sections and each section's bindings by title.
    const auto byTitle = [](const auto& a, const auto& b) { return a.title < b.title; };
    std::vector<ShippedShortcuts::Group> groups;
    for (auto& section : sections) {
        if (!section.group.shortcuts.empty()) {
            std::stable_sort(section.group.shortcuts.begin(), section.group.shortcuts.end(), byTitle);
            groups.push_back(std::move(section.group));
        }
    }
    std::stable_sort(groups.begin(), groups.end(), byTitle);

    // The user's own come last, under GNOME Settings' title for them.
    ShippedShortcuts::Group custom{
        translate(std::string(GnomeKeybindingList::settingsDomain), "", "Custom Shortcuts"), {}};
    for (const auto& binding : values_.customKeybindings()) {
        addShortcuts(custom.shortcuts, binding.name, binding.bindings);
    }
    if (!custom.shortcuts.empty()) {
        std::stable_sort(custom.shortcuts.begin(), custom.shortcuts.end(), byTitle);
        groups.push_back(std::move(custom));
    }
    return groups;
}

std::vector<std::filesystem::path> GnomeShortcuts::sources() const {
    auto sources = locations_.keybindingFolders;
    if (!locations_.settingsFolder.empty()) {
        sources.push_back(locations_.settingsFolder);
    }
    return sources;
}

} // namespace pellam::platform
