#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pellam {

// Turns a menu title or a clicked label into the matching key that identifies a command.
class Normalize {
public:
    static std::string command(std::string_view text);
    // The text without the white space around it (Unicode's White_Space: also no-break and ideographic
    // spaces), as a title is shown and stored.
    static std::string_view trimmed(std::string_view text);
    // 2 to 60 user-perceived characters.
    static bool isPlausibleCommand(std::string_view text);
};

// The two paths behind Normalize::command, open to tests and the fuzzer so the ASCII shortcut can be held
// to the full Unicode path.
namespace detail {
std::string normalizeCommandUnicode(std::string_view text);
std::string normalizeCommandAscii(std::string_view text);
// Whether units[i] starts and ends a user-perceived character within [begin, end).
bool isWholeCharacter(const char16_t* units, std::int32_t begin, std::int32_t end, std::int32_t i);
} // namespace detail

} // namespace pellam
