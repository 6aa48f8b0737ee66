#include "ShortcutsWindowReader.h"

#include <algorithm>

#include "Normalize.h"

namespace pellam {

ShortcutsWindowReader::ShortcutsWindowReader(platform::ShortcutsWindows& windows) : windows_(&windows) {}

std::vector<MenuCommand> ShortcutsWindowReader::read(std::int32_t pid) const {
    return commands(windows_->read(pid, languages));
}

bool ShortcutsWindowReader::standIn(std::int32_t pid, MenuScraper::Result& result,
                                    std::optional<std::vector<MenuCommand>> known) const {
    if (!result.commands.empty()) {
        return false;
    }
    auto commands = known ? std::move(*known) : read(pid);
    if (commands.empty()) {
        return false;
    }
    result.commands = std::move(commands);
    result.unreadableMenus.clear();
    result.truncated = false;
    return true;
}

std::vector<MenuCommand>
ShortcutsWindowReader::commands(const std::vector<platform::ShortcutsWindows::Group>& groups) {
    std::vector<MenuCommand> commands;
    for (const auto& group : groups) {
        const std::string menu(Normalize::trimmed(group.title));
        for (const auto& shortcut : group.shortcuts) {
            const auto title = Normalize::trimmed(shortcut.title);
            if (title.empty()) {
                continue;
            }
            auto combo =
                KeyCombo::make(shortcut.character, shortcut.virtualKey, std::nullopt, shortcut.modifiers);
            if (combo) {
                commands.emplace_back(menu, std::string(title), std::move(*combo));
            }
        }
    }
    return commands;
}

std::vector<std::string> ShortcutsWindowReader::gettextNames(const std::vector<std::string>& tags) {
    std::vector<std::string> names;
    for (std::string name : tags) {
        std::replace(name.begin(), name.end(), '-', '_');
        names.push_back(std::move(name));
    }
    return names;
}

} // namespace pellam
