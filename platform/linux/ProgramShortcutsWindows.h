#pragma once

#include "GResourceBundle.h"
#include "ShortcutsWindow.h"
#include "platform/ShippedShortcuts.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pellam::platform {

// The shortcuts windows programs carry in their GLib resource bundles: in the ELF sections of the
// executable and of the libraries it maps that are not the system's toolkits, or in bundle files it maps,
// a builder file that holds a GtkShortcutsWindow. Titles translate through the program's own gettext
// catalog (see domains), looked up beside the program (../share/locale) and in the system's locale folder.
class ProgramShortcutsWindows : public ShippedShortcuts {
public:
    // Empty: beside the program, then /usr/share/locale.
    explicit ProgramShortcutsWindows(std::vector<std::filesystem::path> localeFolders = {});

    std::vector<Group> read(std::int32_t pid, const std::vector<std::string>& languages) override;
    struct Found {
        ShortcutsWindow window;
        std::string resourcePath; // its path in the bundle: "/org/gnome/Characters/gtk/help-overlay.ui"
    };
    // The first shortcuts window in the bundles of one program file; a file, bundle or builder file that
    // cannot be read is logged and passed over.
    static std::optional<Found> windowIn(const std::filesystem::path& file);
    // The gettext domains its titles may be in, best first: the one the builder file names, as GTK uses
    // only that; else the program's name, then the application id its resources are filed under
    // ("org.gnome.Characters"), as GJS programs name their catalogs.
    static std::vector<std::string> domains(const Found& found, const std::filesystem::path& program);

    // Caps on what is read from a program: a bundle section and a builder file larger than these are not
    // those of a shortcuts window worth showing.
    static constexpr std::uint64_t largestBundle = 64 << 20;
    static constexpr std::size_t largestWindow = 1 << 20;

private:
    static std::optional<Found> windowIn(const GResourceBundle& bundle, const std::filesystem::path& file);

    std::vector<std::filesystem::path> localeFolders_;
};

} // namespace pellam::platform
