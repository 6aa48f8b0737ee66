#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace pellam {

// The desktop entry that has the session start Pellam at login:
// $XDG_CONFIG_HOME/autostart/org.pellam.Pellam.desktop, under ~/.config when XDG_CONFIG_HOME is unset or
// not absolute. Its presence is the setting; nothing else remembers it, so a file the user deletes by hand
// turns it off.
class AutostartEntry {
public:
    static constexpr const char* fileName = "org.pellam.Pellam.desktop";

    // The entry in the autostart folder `folder`, starting `program`.
    AutostartEntry(std::filesystem::path folder, std::filesystem::path program);

    // This user's entry for the running program.
    static AutostartEntry forRunningProgram();
    // Where the session looks for entries; empty when neither XDG_CONFIG_HOME nor HOME is absolute.
    static std::filesystem::path userFolder();
    // The running program's absolute path, or empty when it cannot be found.
    static std::filesystem::path runningProgram();
    // `program` as one argument of an Exec line, quoted when it holds a reserved character, and escaped
    // for the key file.
    static std::string execArgument(const std::filesystem::path& program);

    std::filesystem::path file() const;
    // Read from the disk each time. An entry the session is told to skip (Hidden, or GNOME's switch set
    // off) counts as off.
    bool enabled() const;
    // Writes the entry whole or removes it; the reason when that failed, and then the disk is as before.
    std::optional<std::string> setEnabled(bool on) const;
    std::string contents() const;

private:
    std::filesystem::path folder_;
    std::filesystem::path program_;
};

} // namespace pellam
