#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "MenuCommand.h"
#include "MenuScraper.h"
#include "platform/ShortcutsWindows.h"

namespace pellam {

// The shortcuts an application lists in a window of its own, as the commands of its index: each group of
// the window is a menu of the sheet, each shortcut a command under its key. Holds settings only, so
// copies may read on other threads.
class ShortcutsWindowReader {
public:
    explicit ShortcutsWindowReader(platform::ShortcutsWindows& windows);

    // Empty when the application has no such window.
    std::vector<MenuCommand> read(std::int32_t pid) const;
    // When the menus gave no command, puts the window's in their place, as a complete read; `known` is
    // what the same build's window gave before, used instead of reading it again. True when it did.
    bool standIn(std::int32_t pid, MenuScraper::Result& result,
                 std::optional<std::vector<MenuCommand>> known = std::nullopt) const;
    // Shortcuts without a title or a key that can be shown are left out.
    static std::vector<MenuCommand> commands(const std::vector<platform::ShortcutsWindows::Group>& groups);

    // Language tags ("de-AT") as gettext names the languages ("de_AT").
    static std::vector<std::string> gettextNames(const std::vector<std::string>& tags);

    // The languages the titles are asked for, best first, as gettext names them.
    std::vector<std::string> languages;

private:
    platform::ShortcutsWindows* windows_;
};

} // namespace pellam
