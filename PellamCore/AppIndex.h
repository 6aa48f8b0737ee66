#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Date.h"
#include "IndexSource.h"
#include "MenuCommand.h"

namespace pellam {

// Every shortcut-bearing command of one application, as read at one moment.
struct AppIndex {
    // One line of the sheet: a title within a menu and all of its distinct shortcuts.
    struct CommandRow {
        std::string id() const; // menu, U+0001, title
        bool operator==(const CommandRow&) const = default;

        std::string menu;
        std::string title;
        std::string key;
        std::vector<KeyCombo> combos;
    };
    using Group = std::pair<std::string, std::vector<MenuCommand>>;
    using Section = std::pair<std::string, std::vector<CommandRow>>;

    std::unordered_map<std::string, MenuCommand> lookupTable() const;
    std::vector<Group> grouped() const;
    std::vector<Section> displaySections() const;

    // Compact JSON in the stored key order.
    std::string encode() const;
    // Absent on any malformed, truncated or wrongly typed input.
    static std::optional<AppIndex> decode(std::string_view bytes);
    nlohmann::ordered_json toJson() const;
    static std::optional<AppIndex> fromJson(const nlohmann::ordered_json& json);

    bool operator==(const AppIndex&) const = default;

    std::string bundleID;
    std::string appName;
    std::string bundleVersion;
    std::vector<MenuCommand> commands;
    std::vector<std::string> unreadableMenus;
    bool truncated = false;
    Date scrapedAt;
    // Where the commands come from; for what the program ships, `titleLanguages` are the languages its
    // titles were asked for, best first. Both stored only for a shipped source, so files written before
    // either existed still read (and those of a shortcuts window that said "fromShortcutsWindow").
    IndexSource source = IndexSource::menuBar;
    std::vector<std::string> titleLanguages;
    // The shipped source's content version when it was read (a build and a language pack); stored only
    // when there is one.
    std::string sourceVersion;
};

} // namespace pellam

template <> struct std::hash<pellam::AppIndex::CommandRow> {
    std::size_t operator()(const pellam::AppIndex::CommandRow& row) const noexcept;
};
