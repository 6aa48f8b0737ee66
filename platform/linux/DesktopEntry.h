#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellam::platform {

// One application's desktop entry: the [Desktop Entry] group of a .desktop file.
class DesktopEntry {
public:
    // Absent when the text has no [Desktop Entry] group, is not of type Application, or is Hidden (a
    // user's way of deleting an entry of the system). id is the file's desktop id without ".desktop".
    static std::optional<DesktopEntry> parse(std::string_view text, std::string id);
    static std::optional<DesktopEntry> load(const std::filesystem::path& file, std::string id);

    const std::string& id() const { return id_; }
    // Name[locale] for the first of these POSIX locales ("de_DE.UTF-8@euro", best first) the entry has a
    // name in, by the entry's matching rules; else Name.
    std::string name(const std::vector<std::string>& locales) const;
    // The Name[...] keys a POSIX locale matches, best first: lang_COUNTRY.ENCODING@MODIFIER gives
    // lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER, lang; the encoding plays no part. None for the C
    // and POSIX locales.
    static std::vector<std::string> nameKeys(std::string_view locale);
    std::string icon() const { return value("Icon"); }
    std::string startupWMClass() const { return value("StartupWMClass"); }
    // The file name of the program Exec starts ("gedit" for "env A=1 /usr/bin/gedit %U").
    std::string program() const;
    // False for NoDisplay=true: an entry kept out of menus, such as a helper of the program.
    bool displayed() const { return value("NoDisplay") != "true"; }
    // Exec passes the program nothing but field codes ("mousepad %U", not "mousepad --preferences"): the
    // entry starts the program itself rather than one of its modes.
    bool plainExec() const;

private:
    std::string value(const std::string& key) const;

    std::string id_;
    std::map<std::string, std::string, std::less<>> values_;
};

} // namespace pellam::platform
