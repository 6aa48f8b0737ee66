#pragma once

#include <cstdint>

namespace pellam::platform::atspi {

// AT-SPI role and state numbers the backend looks at.
inline constexpr std::uint32_t roleCheckMenuItem = 8;
inline constexpr std::uint32_t roleFrame = 23;
inline constexpr std::uint32_t roleMenu = 33;
inline constexpr std::uint32_t roleMenuBar = 34;
inline constexpr std::uint32_t roleMenuItem = 35;
inline constexpr std::uint32_t rolePopupMenu = 41;
inline constexpr std::uint32_t roleRadioMenuItem = 45;
inline constexpr std::uint32_t roleSeparator = 50;
inline constexpr std::uint32_t roleTearoffMenuItem = 59;

inline constexpr std::uint32_t stateActive = 1;
inline constexpr std::uint32_t stateSelected = 23;
inline constexpr std::uint32_t stateSensitive = 24;
inline constexpr std::uint32_t stateShowing = 25;
inline constexpr std::uint32_t stateVisible = 30;

inline constexpr const char* rootPath = "/org/a11y/atspi/accessible/root";
inline constexpr const char* nullPath = "/org/a11y/atspi/null";
inline constexpr const char* cachePath = "/org/a11y/atspi/cache";
inline constexpr const char* accessibleInterface = "org.a11y.atspi.Accessible";
inline constexpr const char* applicationInterface = "org.a11y.atspi.Application";
inline constexpr const char* propertiesInterface = "org.freedesktop.DBus.Properties";

// Roles of the entries of a menu: items, submenus (GTK gives a submenu's item the menu role) and
// separators.
inline bool isMenuRole(std::uint32_t role) {
    return role == roleMenu || role == roleMenuItem || role == roleCheckMenuItem ||
           role == roleRadioMenuItem || role == roleTearoffMenuItem || role == roleSeparator;
}

// Roles whose elements hold menu entries: a menu bar, a menu or a popup menu.
inline bool isMenuContainerRole(std::uint32_t role) {
    return role == roleMenuBar || role == roleMenu || role == rolePopupMenu;
}

inline bool hasState(std::uint64_t states, std::uint32_t state) {
    return (states >> state) & 1;
}

} // namespace pellam::platform::atspi
