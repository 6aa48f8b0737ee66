#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ShippedShortcuts.h"

namespace pellam::platform {

// Openbox's key bindings from its configuration (rc.xml), in one group "Openbox" in the file's order.
// Openbox names no binding, so each is titled by what it does: the command it runs (or the name it
// starts that command under), else its action in words with the action's main option ("Go to desktop
// left"), several actions joined with commas.
class OpenboxShortcuts {
public:
    // The files Openbox may read, best first: it reads the first that is an Openbox configuration.
    explicit OpenboxShortcuts(std::vector<std::filesystem::path> configFiles);
    // As Openbox looks for its configuration: $XDG_CONFIG_HOME/openbox (else ~/.config/openbox), then
    // the openbox folder of each of $XDG_CONFIG_DIRS (else /etc/xdg). A session that starts Openbox with
    // a file of its own (LXDE's "lxde-rc.xml", LXQt's "lxqt-rc.xml") names it: that file in the user's
    // folder comes first, then the usual rc.xml.
    static std::vector<std::filesystem::path> environmentFiles(const std::string& fileName = "rc.xml");
    static OpenboxShortcuts fromEnvironment(const std::string& fileName = "rc.xml");

    // Openbox names nothing in the user's language, so `languages` changes nothing. Keys Pellam cannot
    // show and chains of keys are left out; no group when nothing is left.
    std::vector<ShippedShortcuts::Group> read(const std::vector<std::string>& languages) const;
    // The bindings of a configuration's text; absent when it is none (its root is not openbox_config).
    // A text that breaks off gives the bindings before the fault, with `broken` set.
    static std::optional<std::vector<ShippedShortcuts::Group>> parse(std::string_view xml,
                                                                     bool* broken = nullptr);
    // Openbox's key ("W-S-e", "C-A-Left") as a GTK accelerator ("<Super><Shift>e"); absent for a key
    // Pellam cannot show (Hyper, Mod2, Mod3, Mod5, a key code such as "0x26").
    static std::optional<std::string> accelerator(std::string_view key);
    // The files Openbox may read, whether there or not.
    std::vector<std::filesystem::path> sources() const { return configFiles_; }

private:
    std::vector<std::filesystem::path> configFiles_;
};

} // namespace pellam::platform
