#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellam::platform {

// One of the lists GNOME's window manager, shell and settings daemon install for GNOME Settings'
// keyboard shortcuts panel (<data dir>/gnome-control-center/keybindings/*.xml): a section title and the
// settings keys of its bindings, each with the title the panel shows for it. The titles are as the file
// writes them, to be translated through the list's gettext domain.
struct GnomeKeybindingList {
    // GNOME Settings' own gettext domain, which translates the lists that name no other.
    static constexpr std::string_view settingsDomain = "gnome-control-center-2.0";

    struct Entry {
        bool operator==(const Entry&) const = default;
        std::string key;         // the key in `schema` that holds the binding's accelerators
        std::string schema;      // the entry's own settings schema, else the list's
        std::string description; // the binding's untranslated title
        std::string context;     // the title's gettext context; empty when it has none
        bool hidden = false;     // kept out of the panel (a reverse direction, a binding it does not offer)
    };

    std::string title;         // the section's untranslated title; empty when the list names none
    std::string domain;        // the gettext domain of the titles
    std::string group;         // "system" for the desktop's own bindings
    std::string windowManager; // the window manager the list is for; empty when it is for any
    std::vector<Entry> entries;
    // Why the text could not be read to its end; the entries are those before the fault.
    std::optional<std::string> error;

    // Reads one list's text. Entries without a key or a schema, the translations some lists merge in as
    // entries of their own, and entries past `maxEntries` are left out.
    static GnomeKeybindingList parse(std::string_view text, std::size_t maxEntries = 4096);

    bool operator==(const GnomeKeybindingList&) const = default;
};

} // namespace pellam::platform
