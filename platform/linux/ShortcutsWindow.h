#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellam::platform {

// What a GTK shortcuts window lists (a GtkShortcutsWindow in a GtkBuilder file, the window applications
// show on Ctrl+?): its groups in order, each with its title and the keyboard shortcuts of its items.
// Gestures, and items that name only an action without a key, are left out; an item with several
// accelerators keeps the first.
class ShortcutsWindow {
public:
    // A text as the builder file holds it, with what its translation needs.
    struct Text {
        std::string text;
        std::string context; // the msgctxt, empty when none
        bool translatable = false;
    };
    struct Shortcut {
        Text title;
        std::string accelerator; // in GTK's accelerator syntax: "<control><shift>n"
    };
    struct Group {
        Text title;
        std::vector<Shortcut> shortcuts;
    };

    // Absent when the text is not well-formed XML or holds no shortcuts window.
    static std::optional<ShortcutsWindow> parse(std::string_view builderXml);

    // The groups with at least one shortcut.
    const std::vector<Group>& groups() const { return groups_; }
    // The translation domain the file names for itself; empty when it leaves that to the program.
    const std::string& domain() const { return domain_; }

private:
    std::vector<Group> groups_;
    std::string domain_;
};

} // namespace pellam::platform
