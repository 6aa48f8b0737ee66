#include "XfceShortcuts.h"

#include "DesktopBindingFile.h"
#include "Log.h"
#include "platform/linux/AtspiKeyBinding.h"
#include "platform/linux/DesktopEntries.h"
#include "platform/linux/MoCatalog.h"

#include <QCollator>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace pellam::platform {
namespace {

constexpr std::string_view xfceReader = "Xfce shortcuts";
constexpr std::string_view channelFile = "xfce4/xfconf/xfce-perchannel-xml/xfce4-keyboard-shortcuts.xml";

// The window manager's actions in the order its settings dialog lists them, with the names it shows
// (Xfce's shortcut library holds this list and its translations). The keys that only act while a window
// is moved or resized with the keyboard (the arrows, Escape) are no shortcuts of the desktop and stay out.
constexpr std::array<std::pair<std::string_view, std::string_view>, 75> windowManagerActions{{
    {"popup_menu_key", "Window operations menu"},
    {"cycle_windows_key", "Cycle windows"},
    {"cycle_reverse_windows_key", "Cycle windows (Reverse)"},
    {"switch_window_key", "Switch window for same application"},
    {"switch_application_key", "Switch application"},
    {"close_window_key", "Close window"},
    {"maximize_horiz_key", "Maximize window horizontally"},
    {"maximize_vert_key", "Maximize window vertically"},
    {"maximize_window_key", "Maximize window"},
    {"hide_window_key", "Hide window"},
    {"move_window_key", "Move window"},
    {"resize_window_key", "Resize window"},
    {"shade_window_key", "Shade window"},
    {"stick_window_key", "Stick window"},
    {"raise_window_key", "Raise window"},
    {"lower_window_key", "Lower window"},
    {"raiselower_window_key", "Raise or lower window"},
    {"fill_window_key", "Fill window"},
    {"fill_horiz_key", "Fill window horizontally"},
    {"fill_vert_key", "Fill window vertically"},
    {"above_key", "Toggle above"},
    {"fullscreen_key", "Toggle fullscreen"},
    {"move_window_to_monitor_down_key", "Move window to lower monitor"},
    {"move_window_to_monitor_left_key", "Move window to left monitor"},
    {"move_window_to_monitor_right_key", "Move window to right monitor"},
    {"move_window_to_monitor_up_key", "Move window to upper monitor"},
    {"move_window_up_workspace_key", "Move window to upper workspace"},
    {"move_window_down_workspace_key", "Move window to bottom workspace"},
    {"move_window_left_workspace_key", "Move window to left workspace"},
    {"move_window_right_workspace_key", "Move window to right workspace"},
    {"move_window_prev_workspace_key", "Move window to previous workspace"},
    {"move_window_next_workspace_key", "Move window to next workspace"},
    {"move_window_workspace_1_key", "Move window to workspace 1"},
    {"move_window_workspace_2_key", "Move window to workspace 2"},
    {"move_window_workspace_3_key", "Move window to workspace 3"},
    {"move_window_workspace_4_key", "Move window to workspace 4"},
    {"move_window_workspace_5_key", "Move window to workspace 5"},
    {"move_window_workspace_6_key", "Move window to workspace 6"},
    {"move_window_workspace_7_key", "Move window to workspace 7"},
    {"move_window_workspace_8_key", "Move window to workspace 8"},
    {"move_window_workspace_9_key", "Move window to workspace 9"},
    {"move_window_workspace_10_key", "Move window to workspace 10"},
    {"move_window_workspace_11_key", "Move window to workspace 11"},
    {"move_window_workspace_12_key", "Move window to workspace 12"},
    {"tile_up_key", "Tile window to the top"},
    {"tile_down_key", "Tile window to the bottom"},
    {"tile_left_key", "Tile window to the left"},
    {"tile_right_key", "Tile window to the right"},
    {"tile_up_left_key", "Tile window to the top-left"},
    {"tile_up_right_key", "Tile window to the top-right"},
    {"tile_down_left_key", "Tile window to the bottom-left"},
    {"tile_down_right_key", "Tile window to the bottom-right"},
    {"show_desktop_key", "Show desktop"},
    {"up_workspace_key", "Upper workspace"},
    {"down_workspace_key", "Bottom workspace"},
    {"left_workspace_key", "Left workspace"},
    {"right_workspace_key", "Right workspace"},
    {"prev_workspace_key", "Previous workspace"},
    {"next_workspace_key", "Next workspace"},
    {"workspace_1_key", "Workspace 1"},
    {"workspace_2_key", "Workspace 2"},
    {"workspace_3_key", "Workspace 3"},
    {"workspace_4_key", "Workspace 4"},
    {"workspace_5_key", "Workspace 5"},
    {"workspace_6_key", "Workspace 6"},
    {"workspace_7_key", "Workspace 7"},
    {"workspace_8_key", "Workspace 8"},
    {"workspace_9_key", "Workspace 9"},
    {"workspace_10_key", "Workspace 10"},
    {"workspace_11_key", "Workspace 11"},
    {"workspace_12_key", "Workspace 12"},
    {"add_workspace_key", "Add workspace"},
    {"add_adjacent_workspace_key", "Add adjacent workspace"},
    {"del_workspace_key", "Delete last workspace"},
    {"del_active_workspace_key", "Delete active workspace"},
}};

// A dialog's label as it reads: without its mnemonic ("A_pplication Shortcuts", "应用程序快捷键(_P)").
std::string withoutMnemonic(std::string label) {
    if (const auto open = label.find("(_");
        open != std::string::npos && open + 3 < label.size() && label[open + 3] == ')') {
        label.erase(open, 4);
    }
    std::string out;
    for (std::size_t i = 0; i < label.size(); ++i) {
        if (label[i] == '_' && i + 1 < label.size() && label[i + 1] == '_') {
            out += '_';
            ++i;
        } else if (label[i] != '_') {
            out += label[i];
        }
    }
    return out;
}

// The shortcuts of one provider of the channel ("commands", "xfwm4") as Xfce's shortcut library gives
// them: the user's own once they override the defaults, else the defaults; each key with its command.
std::vector<std::pair<std::string, std::string>> providerShortcuts(const XfconfChannel& channel,
                                                                   const std::string& provider) {
    const auto* override = channel.find("/" + provider + "/custom/override");
    // The daemon reads a boolean from exactly "true" or "false", and drops a property of any other value.
    const bool custom = override != nullptr && override->type == "bool" && override->value == "true";
    const auto base = "/" + provider + (custom ? "/custom" : "/default");
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& key : channel.children(base)) {
        const auto* property = channel.find(base + "/" + key);
        if (property != nullptr && property->type == "string" && !property->value.empty()) {
            out.emplace_back(key, property->value);
        }
    }
    return out;
}

class XfceTitles {
public:
    XfceTitles(const std::vector<std::filesystem::path>& folders, const std::vector<std::string>& languages)
        : library_(MoCatalog::open(folders, "libxfce4ui", languages)),
          windowManager_(MoCatalog::open(folders, "xfwm4", languages)),
          settings_(MoCatalog::open(folders, "xfce4-settings", languages)) {}

    std::string action(std::string_view label) const {
        for (const auto* catalog : {&library_, &windowManager_}) {
            if (*catalog) {
                if (auto translated = (*catalog)->translate("", label)) {
                    return *translated;
                }
            }
        }
        return std::string(label);
    }
    std::string windowManager() const {
        return windowManager_ ? windowManager_->translate("", "Window Manager").value_or("Window Manager")
                              : "Window Manager";
    }
    std::string applications() const {
        constexpr std::string_view label = "A_pplication Shortcuts";
        return withoutMnemonic(settings_ ? settings_->translate("", label).value_or(std::string(label))
                                         : std::string(label));
    }

private:
    std::optional<MoCatalog> library_;
    std::optional<MoCatalog> windowManager_;
    std::optional<MoCatalog> settings_;
};

} // namespace

XfceShortcuts::XfceShortcuts(Locations locations) : locations_(std::move(locations)) {}

XfceShortcuts::Locations XfceShortcuts::environmentLocations() {
    Locations locations;
    if (const auto home = DesktopBindingFile::configHome(); !home.empty()) {
        locations.channelFiles.push_back(home / channelFile);
    }
    for (const auto& directory : DesktopBindingFile::configDirectories()) {
        locations.channelFiles.push_back(directory / channelFile);
    }
    for (const auto& directory : DesktopEntries::dataDirectories()) {
        locations.localeFolders.push_back(directory / "locale");
    }
    return locations;
}

XfceShortcuts XfceShortcuts::fromEnvironment() {
    return XfceShortcuts(environmentLocations());
}

std::vector<ShippedShortcuts::Group> XfceShortcuts::read(const std::vector<std::string>& languages) const {
    // As the settings daemon merges them: the system's files from the last folder to the first, then the
    // user's.
    XfconfChannel channel;
    for (auto file = locations_.channelFiles.rbegin(); file != locations_.channelFiles.rend(); ++file) {
        const auto text = DesktopBindingFile::read(*file, xfceReader);
        if (text && !channel.merge(*text)) {
            Log::info(std::string(xfceReader) + ": " + file->string() +
                      " is no well-formed channel file; only what comes before the fault is read");
        }
    }
    return groups(channel, languages);
}

std::vector<ShippedShortcuts::Group> XfceShortcuts::groups(const XfconfChannel& channel,
                                                           const std::vector<std::string>& languages) const {
    const XfceTitles titles(locations_.localeFolders, languages);
    std::size_t count = 0;
    const auto add = [&count](ShippedShortcuts::Group& group, const std::string& title,
                              const std::string& key) {
        const auto binding = AtspiKeyBinding::parseAccelerator(key);
        if (!binding) {
            return;
        }
        if (count == DesktopBindingFile::mostBindings) {
            Log::info(std::string(xfceReader) + ": more than " + std::to_string(count) +
                      " shortcuts; the rest are left out");
        }
        if (count++ >= DesktopBindingFile::mostBindings) {
            return;
        }
        group.shortcuts.push_back(
            {DesktopBindingFile::title(title), binding->character, binding->virtualKey, binding->modifiers});
    };

    // The window manager binds one key to an action: the first it is given.
    ShippedShortcuts::Group windowManager{DesktopBindingFile::title(titles.windowManager()), {}};
    const auto bound = providerShortcuts(channel, "xfwm4");
    for (const auto& [name, label] : windowManagerActions) {
        const auto& action = name;
        const auto found =
            std::find_if(bound.begin(), bound.end(), [&](const auto& b) { return b.second == action; });
        if (found != bound.end()) {
            add(windowManager, titles.action(label), found->first);
        }
    }

    // The keyboard settings list application shortcuts by command.
    ShippedShortcuts::Group applications{DesktopBindingFile::title(titles.applications()), {}};
    struct Command {
        QString sortTitle;
        std::string key;
        std::string command;
    };
    std::vector<Command> commands;
    for (auto& [key, command] : providerShortcuts(channel, "commands")) {
        commands.push_back({QString::fromStdString(command), std::move(key), std::move(command)});
    }
    // "de_DE.UTF-8@euro" is QLocale's "de_DE".
    QCollator collator(languages.empty() ? QLocale()
                                         : QLocale(QString::fromStdString(languages.front().substr(
                                               0, languages.front().find_first_of(".@")))));
    std::stable_sort(commands.begin(), commands.end(), [&collator](const Command& a, const Command& b) {
        return collator.compare(a.sortTitle, b.sortTitle) < 0;
    });
    for (const auto& command : commands) {
        add(applications, command.command, command.key);
    }

    std::vector<ShippedShortcuts::Group> out;
    for (auto* group : {&windowManager, &applications}) {
        if (!group->shortcuts.empty()) {
            out.push_back(std::move(*group));
        }
    }
    return out;
}

std::vector<std::filesystem::path> XfceShortcuts::sources() const {
    return locations_.channelFiles;
}

} // namespace pellam::platform
