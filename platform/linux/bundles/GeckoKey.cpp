#include "GeckoKey.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

#include <QList>
#include <QString>

#include <xkbcommon/xkbcommon.h>

namespace pellam::platform {

namespace {

// Gecko's names of keys that have no character of their own, with the key names of GTK's accelerators,
// which AtspiKeyBinding reads. The function keys and the letters and digits are named by rule.
constexpr std::array<std::pair<std::string_view, std::string_view>, 32> geckoKeyNames{{
    {"BACK", "BackSpace"},
    {"TAB", "Tab"},
    {"RETURN", "Return"},
    {"ENTER", "Return"},
    {"ESCAPE", "Escape"},
    {"SPACE", "space"},
    {"PAGE_UP", "Page_Up"},
    {"PAGE_DOWN", "Page_Down"},
    {"END", "End"},
    {"HOME", "Home"},
    {"LEFT", "Left"},
    {"UP", "Up"},
    {"RIGHT", "Right"},
    {"DOWN", "Down"},
    {"INSERT", "Insert"},
    {"DELETE", "Delete"},
    {"HELP", "Help"},
    {"SEMICOLON", "semicolon"},
    {"EQUALS", "equal"},
    {"MULTIPLY", "asterisk"},
    {"ADD", "plus"},
    {"SUBTRACT", "minus"},
    {"DIVIDE", "slash"},
    {"COMMA", "comma"},
    {"PERIOD", "period"},
    {"SLASH", "slash"},
    {"HYPHEN_MINUS", "minus"},
    {"BACK_QUOTE", "grave"},
    {"OPEN_BRACKET", "bracketleft"},
    {"BACK_SLASH", "backslash"},
    {"CLOSE_BRACKET", "bracketright"},
    {"QUOTE", "apostrophe"},
}};

// GTK's key name of one character: "+" is "plus".
std::optional<std::string> characterName(std::string_view character) {
    if (character.size() > 4) // longer than any one UTF-8 character
        return std::nullopt;
    const auto codePoints =
        QString::fromUtf8(character.data(), static_cast<qsizetype>(character.size())).toUcs4();
    if (codePoints.size() != 1)
        return std::nullopt;
    const xkb_keysym_t sym = xkb_utf32_to_keysym(codePoints.front());
    std::array<char, 64> name{};
    if (sym == XKB_KEY_NoSymbol || xkb_keysym_get_name(sym, name.data(), name.size()) <= 0)
        return std::nullopt;
    return std::string(name.data());
}

// GTK's key name of a Gecko key code: "VK_F5" is "F5".
std::optional<std::string> keycodeName(std::string_view keycode) {
    std::string upper(keycode);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    constexpr std::string_view prefix = "VK_";
    if (!std::string_view(upper).starts_with(prefix))
        return std::nullopt;
    const auto name = std::string_view(upper).substr(prefix.size());
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name.front())))
        return std::string(name);
    if (name.size() >= 2 && name.size() <= 3 && name.front() == 'F' &&
        std::all_of(name.begin() + 1, name.end(), [](unsigned char c) { return std::isdigit(c); })) {
        const int number = std::stoi(std::string(name.substr(1)));
        if (number >= 1 && number <= 24)
            return std::string(name);
        return std::nullopt;
    }
    for (const auto& [gecko, gtk] : geckoKeyNames) {
        if (name == gecko)
            return std::string(gtk);
    }
    return std::nullopt;
}

// The modifiers as GTK's accelerator prefix ("<Control><Shift>"); absent for a modifier with no
// equivalent. "any" makes the modifiers named before it optional: the key works without them.
std::optional<std::string> acceleratorModifiers(std::string_view modifiers) {
    std::string prefix;
    constexpr std::string_view separators = ", \t\r\n";
    while (!modifiers.empty()) {
        const auto start = modifiers.find_first_not_of(separators);
        if (start == std::string_view::npos)
            break;
        modifiers.remove_prefix(start);
        const auto end = std::min(modifiers.find_first_of(separators), modifiers.size());
        const auto token = modifiers.substr(0, end);
        modifiers.remove_prefix(end);
        if (token == "accel" || token == "control") {
            prefix += "<Control>";
        } else if (token == "shift") {
            prefix += "<Shift>";
        } else if (token == "alt") {
            prefix += "<Alt>";
        } else if (token == "meta" || token == "os") {
            prefix += "<Super>";
        } else if (token == "any") {
            prefix.clear();
        } else {
            return std::nullopt;
        }
    }
    return prefix;
}

} // namespace

std::optional<AtspiKeyBinding> GeckoKey::binding(std::string_view key, std::string_view keycode,
                                                 std::string_view modifiers) {
    const auto name = !key.empty() ? characterName(key) : keycodeName(keycode);
    const auto prefix = acceleratorModifiers(modifiers);
    if (!name || !prefix)
        return std::nullopt;
    return AtspiKeyBinding::parseAccelerator(*prefix + *name);
}

} // namespace pellam::platform
