#pragma once

#include <string>
#include <string_view>

namespace pellam {

// Turns a menu title or a clicked label into the matching key that identifies a command.
class Normalize {
public:
    static std::string command(std::string_view text);
    // 2 to 60 user-perceived characters.
    static bool isPlausibleCommand(std::string_view text);
};

} // namespace pellam
