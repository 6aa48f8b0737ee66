#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "IndexSource.h"
#include "MenuCommand.h"
#include "MenuScraper.h"
#include "platform/ShippedShortcuts.h"

namespace pellam {

// The shortcuts a program lists outside what its menu bar shows on the accessibility bus (a shortcuts
// window, the markup of its menu bar), as the commands of its index: each group is a menu of the sheet,
// each shortcut a command under its key. The sources are tried in order. Holds settings only, so copies
// may read on other threads.
class ShippedShortcutsReader {
public:
    struct Source {
        IndexSource kind;
        platform::ShippedShortcuts* shortcuts;
    };
    // What a source gave before for the same build and languages, used instead of reading it again while
    // the source's content version is still `version`.
    struct Known {
        IndexSource kind;
        std::string version;
        std::vector<MenuCommand> commands;
    };
    // The source that stood in for the menus, and its content version then.
    struct StoodIn {
        bool operator==(const StoodIn&) const = default;
        IndexSource kind;
        std::string version;
    };

    explicit ShippedShortcutsReader(std::vector<Source> sources = {});

    // The commands of the first source that has any; empty when none has.
    std::vector<MenuCommand> read(std::int32_t pid) const;
    // Where the read of the menus leaves out what a source gives, puts the first such source's commands in
    // their place, as a complete read. The source that stood in, if one did.
    std::optional<StoodIn> standIn(std::int32_t pid, MenuScraper::Result& result,
                                   std::optional<Known> known = std::nullopt) const;
    // A shortcuts window stands in for menus that gave no command. The menu bar's files, where a program
    // has them, always: Gecko puts a menu's items on the bus only once the menu has been opened, and
    // never the keys it names by their code.
    static bool standsIn(IndexSource kind, const MenuScraper::Result& result);
    // Shortcuts without a title or a key that can be shown are left out.
    static std::vector<MenuCommand> commands(const std::vector<platform::ShippedShortcuts::Group>& groups);

    // Language tags ("de-AT") as gettext names the languages ("de_AT").
    static std::vector<std::string> gettextNames(const std::vector<std::string>& tags);

    // The languages the titles are asked for, best first, as gettext names them.
    std::vector<std::string> languages;

private:
    std::vector<Source> sources_;
};

} // namespace pellam
