#pragma once

#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "MenuCommand.h"
#include "platform/linux/AtspiKeyBinding.h"

namespace pellam::test {

// One command as the tests compare them: menu, title, and the shortcut as the sheet shows it.
using ReferenceCommand = std::tuple<std::string, std::string, std::string>;

// The commands with a shortcut in a menu bar as the reference readers print it (menu_bar.py,
// gecko_menus.py), in menu order: a submenu's under its top-level menu, down to the four menu levels the
// scraper reads. Menus without a name are left out.
std::vector<ReferenceCommand> referenceCommands(const nlohmann::json& bar,
                                                platform::AtspiKeyBinding::Form form);

// Pellam's commands in the same form.
std::vector<ReferenceCommand> commandsOf(const std::vector<MenuCommand>& commands);

} // namespace pellam::test
