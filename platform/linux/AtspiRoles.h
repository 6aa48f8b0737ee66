#pragma once

#include <cstdint>

namespace pellam::platform::atspi {

// AT-SPI role and state numbers the backend looks at.
inline constexpr std::uint32_t roleCheckMenuItem = 8;
inline constexpr std::uint32_t roleFrame = 23;
inline constexpr std::uint32_t roleMenu = 33;
inline constexpr std::uint32_t roleMenuBar = 34;
inline constexpr std::uint32_t roleMenuItem = 35;
inline constexpr std::uint32_t roleRadioMenuItem = 45;
inline constexpr std::uint32_t roleSeparator = 50;
inline constexpr std::uint32_t roleTearoffMenuItem = 59;

inline constexpr std::uint32_t stateActive = 1;
inline constexpr std::uint32_t stateSelected = 23;
inline constexpr std::uint32_t stateSensitive = 24;

inline constexpr const char* rootPath = "/org/a11y/atspi/accessible/root";
inline constexpr const char* nullPath = "/org/a11y/atspi/null";
inline constexpr const char* accessibleInterface = "org.a11y.atspi.Accessible";

inline bool isMenuRole(std::uint32_t role) {
    return role == roleMenu || role == roleMenuItem || role == roleCheckMenuItem ||
           role == roleRadioMenuItem || role == roleTearoffMenuItem || role == roleSeparator;
}

} // namespace pellam::platform::atspi
