#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "KeyCombo.h"

namespace pellam {

// One menu item that has a keyboard shortcut.
struct MenuCommand {
    MenuCommand() = default;
    // Sets key to the matching key of the title.
    MenuCommand(std::string menu, std::string title, KeyCombo combo);

    nlohmann::ordered_json toJson() const;
    // Takes all four fields as stored; the key is not recomputed.
    static std::optional<MenuCommand> fromJson(const nlohmann::ordered_json& json);

    bool operator==(const MenuCommand&) const = default;

    std::string menu;
    std::string title;
    KeyCombo combo;
    std::string key;
};

} // namespace pellam

template <> struct std::hash<pellam::MenuCommand> {
    std::size_t operator()(const pellam::MenuCommand& command) const noexcept;
};
