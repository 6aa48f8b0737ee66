#pragma once

#include "FixtureMenus.h"

#include <nlohmann/json.hpp>

#include <sys/types.h>

#include <string>

namespace pellam::test {

// Checks the fixture app tests share: what a menu file declares, what the reference client reads.

// A file of the fixture's menus folder; a test failure, and no menus, when it does not load.
fixture::FixtureMenus loadMenus(const std::string& name);

// The menu bar of the app with that pid as pyatspi, the desktop's own AT-SPI client, reads it
// (menu_bar.py, which takes the options): one {"name", "role", "enabled", "visible", "keyBinding",
// "children"} per menu-bar child. Null, and a test failure, when it could not be read.
nlohmann::json readMenuBar(pid_t pid, const std::string& options = {});

// The class and title of the app's window, which the workspace tests identify windows by.
void expectClassAndTitle(pid_t pid, const std::string& className, const std::string& title);

} // namespace pellam::test
