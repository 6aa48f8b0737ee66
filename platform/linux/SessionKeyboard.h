#pragma once

#include "XkbKeymap.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace pellam::platform {

// The keyboard layout of the running Wayland session, read where its desktop keeps it: GNOME's input
// sources (through gsettings), KDE Plasma's kxkbrc, Sway's config file; then XKB_DEFAULT_*, which every
// compositor honours; then the system's keyboard (/etc/default/keyboard); then "us".
class SessionKeyboard {
public:
    // Where the settings come from; tests give their own.
    struct Sources {
        std::function<const char*(const char*)> variable;
        std::function<std::optional<std::string>(const std::filesystem::path&)> readFile;
        // `gsettings get org.gnome.desktop.input-sources KEY` as it prints it; absent when it cannot run.
        std::function<std::optional<std::string>(const std::string& key)> gnomeInputSources;

        static Sources system();
    };
    struct Found {
        XkbKeymap::Names names;
        std::string from; // where they were found, for the log
    };

    static Found read(const Sources& sources = Sources::system());
};

} // namespace pellam::platform
