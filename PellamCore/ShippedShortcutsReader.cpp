#include "ShippedShortcutsReader.h"

#include <algorithm>
#include <utility>

#include "Normalize.h"

namespace pellam {

ShippedShortcutsReader::ShippedShortcutsReader(std::vector<Source> sources) : sources_(std::move(sources)) {}

std::vector<MenuCommand> ShippedShortcutsReader::read(std::int32_t pid) const {
    for (const auto& source : sources_) {
        if (auto found = commands(source.shortcuts->read(pid, languages)); !found.empty()) {
            return found;
        }
    }
    return {};
}

bool ShippedShortcutsReader::standsIn(IndexSource kind, const MenuScraper::Result& result) {
    switch (kind) {
    case IndexSource::menuBar:
    case IndexSource::desktopBindings:
        return false;
    case IndexSource::shortcutsWindow:
        return result.commands.empty();
    case IndexSource::menuBarFiles:
        // Whatever the bus gave: even with every menu opened once, it lacks the keys Gecko names by their
        // code (F11, Delete), which the files have.
        return true;
    }
    return false;
}

std::optional<ShippedShortcutsReader::StoodIn>
ShippedShortcutsReader::standIn(std::int32_t pid, MenuScraper::Result& result,
                                std::optional<Known> known) const {
    for (const auto& source : sources_) {
        if (!standsIn(source.kind, result)) {
            continue;
        }
        std::string version = source.shortcuts->contentVersion(pid, languages);
        auto found = known && known->kind == source.kind && known->version == version
                         ? std::move(known->commands)
                         : commands(source.shortcuts->read(pid, languages));
        if (found.empty()) {
            continue;
        }
        result.commands = std::move(found);
        result.unreadableMenus.clear();
        result.truncated = false;
        return StoodIn{source.kind, std::move(version)};
    }
    return std::nullopt;
}

std::vector<MenuCommand>
ShippedShortcutsReader::commands(const std::vector<platform::ShippedShortcuts::Group>& groups) {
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

std::vector<std::string> ShippedShortcutsReader::gettextNames(const std::vector<std::string>& tags) {
    std::vector<std::string> names;
    for (std::string name : tags) {
        std::replace(name.begin(), name.end(), '-', '_');
        names.push_back(std::move(name));
    }
    return names;
}

} // namespace pellam
