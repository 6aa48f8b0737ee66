#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellam::platform {

// An application's or service's desktop entry as KDE's global shortcuts daemon reads it: its name, whether
// it has a shortcut that starts it, and its actions, each with the keys the entry asks for
// (X-KDE-Shortcuts), which hold until the user sets others.
class KdeServiceEntry {
public:
    struct Action {
        std::string id;                     // the entry's name for it ("NewWindow")
        std::string name;                   // as the user reads it
        std::vector<std::string> shortcuts; // Qt's portable text of each key
    };

    // Absent when the text has no [Desktop Entry] group or the entry is Hidden (deleted by the user).
    // Names are those of the first of `languages` (gettext names, best first) the entry has one in.
    static std::optional<KdeServiceEntry> parse(std::string_view text,
                                                const std::vector<std::string>& languages);

    const std::string& name() const { return name_; }
    // The shortcut that starts it, for an entry of no type or type Application (X-KDE-GlobalShortcutType);
    // absent for a service that only has actions.
    const std::optional<Action>& launch() const { return launch_; }
    const std::vector<Action>& actions() const { return actions_; }
    // Whether any of its shortcuts asks for a key.
    bool asksForKeys() const;

    // How System Settings' shortcuts page sorts it: an application shown in menus, a command the user
    // added, or a service of the system.
    enum class Kind { application, command, service };
    Kind kind() const { return kind_; }
    // False for an entry kept out of menus (NoDisplay).
    bool displayed() const { return displayed_; }
    // False for an entry meant for other desktops than KDE's (OnlyShowIn, NotShowIn).
    bool shownInKde() const { return shownInKde_; }

private:
    std::string name_;
    std::optional<Action> launch_;
    std::vector<Action> actions_;
    Kind kind_ = Kind::service;
    bool displayed_ = true;
    bool shownInKde_ = true;
};

} // namespace pellam::platform
