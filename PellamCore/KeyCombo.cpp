#include "KeyCombo.h"

#include <algorithm>
#include <limits>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "Hashing.h"
#include "platform/InputEvent.h"

namespace pellam {

const KeyCombo::Modifiers KeyCombo::Modifiers::shift(1);
const KeyCombo::Modifiers KeyCombo::Modifiers::option(2);
const KeyCombo::Modifiers KeyCombo::Modifiers::control(4);
const KeyCombo::Modifiers KeyCombo::Modifiers::command(8);
const KeyCombo::Modifiers KeyCombo::Modifiers::function(16);

namespace {

// Display order of the members, with their glyphs.
struct Member {
    std::int64_t bit;
    const char* glyph;
};
constexpr Member displayOrder[] = {
    {16, "fn"}, {4, "\u2303"}, {2, "\u2325"}, {1, "\u21E7"}, {8, "\u2318"},
};

} // namespace

KeyCombo::Modifiers::Modifiers(std::initializer_list<Modifiers> members) {
    for (Modifiers m : members)
        rawValue |= m.rawValue;
}

KeyCombo::Modifiers KeyCombo::Modifiers::fromAX(std::int64_t raw) {
    Modifiers result;
    if (raw & 1)
        result.insert(shift);
    if (raw & 2)
        result.insert(option);
    if (raw & 4)
        result.insert(control);
    if (!(raw & 8))
        result.insert(command);
    if (raw & 16)
        result.insert(function);
    return result;
}

std::string KeyCombo::Modifiers::display() const {
    std::string out;
    for (const Member& m : displayOrder) {
        if (rawValue & m.bit)
            out += m.glyph;
    }
    return out;
}

std::vector<std::string> KeyCombo::Modifiers::glyphs() const {
    std::vector<std::string> out;
    for (const Member& m : displayOrder) {
        if (rawValue & m.bit)
            out.emplace_back(m.glyph);
    }
    return out;
}

std::optional<KeyCombo> KeyCombo::make(const std::optional<std::string>& character,
                                       std::optional<std::int64_t> virtualKey,
                                       std::optional<std::int64_t> glyph, std::int64_t modifiers) {
    const Modifiers set = Modifiers::fromAX(modifiers);
    if (character && !character->empty()) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(character->data());
        const auto length = static_cast<std::int32_t>(
            std::min<std::size_t>(character->size(), std::numeric_limits<std::int32_t>::max()));
        std::int32_t offset = 0;
        UChar32 first = 0;
        U8_NEXT(bytes, offset, length, first);
        // An ill-formed first byte reads as U+FFFD, the way a platform string would decode it.
        if (first < 0)
            first = 0xFFFD;
        if (first >= 0x20 && first != 0x7F)
            return KeyCombo(set, upperCased(*character));
    }
    if (virtualKey) {
        if (auto key = keyForVirtualKey(*virtualKey))
            return KeyCombo(set, std::move(*key));
    }
    if (glyph) {
        if (auto key = keyForGlyph(*glyph))
            return KeyCombo(set, std::move(*key));
    }
    return std::nullopt;
}

std::optional<std::string> KeyCombo::keyForVirtualKey(std::int64_t code) {
    switch (code) {
    case 36:
        return "\u21A9"; // Return
    case 48:
        return "\u21E5"; // Tab
    case 49:
        return "Space";
    case 51:
        return "\u232B"; // Delete (backspace)
    case 53:
        return "\u238B"; // Escape
    case 76:
        return "\u2324"; // Keypad Enter
    case 122:
        return "F1";
    case 120:
        return "F2";
    case 99:
        return "F3";
    case 118:
        return "F4";
    case 96:
        return "F5";
    case 97:
        return "F6";
    case 98:
        return "F7";
    case 100:
        return "F8";
    case 101:
        return "F9";
    case 109:
        return "F10";
    case 103:
        return "F11";
    case 111:
        return "F12";
    case 114:
        return "Help";
    case platform::KeyCode::insert:
        return "Insert";
    case platform::KeyCode::print:
        return "Print";
    case 115:
        return "\u2196"; // Home
    case 116:
        return "\u21DE"; // Page Up
    case 117:
        return "\u2326"; // Forward Delete
    case 119:
        return "\u2198"; // End
    case 121:
        return "\u21DF"; // Page Down
    case 123:
        return "\u2190"; // Left Arrow
    case 124:
        return "\u2192"; // Right Arrow
    case 125:
        return "\u2193"; // Down Arrow
    case 126:
        return "\u2191"; // Up Arrow
    default:
        return std::nullopt;
    }
}

std::optional<std::string> KeyCombo::keyForGlyph(std::int64_t code) {
    switch (code) {
    case 2:
        return "\u21E5";
    case 3:
        return "Space";
    case 5:
        return "\u232B";
    case 6:
        return "\u2326";
    case 9:
        return "\u21A9";
    case 11:
        return "\u2324";
    case 27:
        return "\u238B";
    case 98:
        return "\u21DE";
    case 99:
        return "\u21DF";
    case 100:
        return "\u2196";
    case 101:
        return "\u2198";
    case 104:
        return "\u2191";
    case 106:
        return "\u2193";
    case 109:
        return "\u2190";
    case 111:
        return "\u2192";
    default:
        return std::nullopt;
    }
}

std::string KeyCombo::upperCased(const std::string& text) {
    bool ascii = true;
    for (unsigned char c : text) {
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        std::string out = text;
        for (char& c : out) {
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        }
        return out;
    }
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    unicode.toUpper(icu::Locale::getRoot());
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

std::string KeyCombo::display() const {
    return modifiers.display() + key;
}

std::vector<std::string> KeyCombo::caps() const {
    std::vector<std::string> out = modifiers.glyphs();
    out.push_back(key);
    return out;
}

nlohmann::ordered_json KeyCombo::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["modifiers"] = modifiers.rawValue;
    json["key"] = key;
    return json;
}

std::optional<KeyCombo> KeyCombo::fromJson(const nlohmann::ordered_json& json) {
    if (!json.is_object())
        return std::nullopt;
    const auto modifiers = json.find("modifiers");
    const auto key = json.find("key");
    if (modifiers == json.end() || key == json.end() || !key->is_string())
        return std::nullopt;
    std::int64_t raw = 0;
    if (modifiers->is_number_unsigned()) {
        // An unsigned value beyond the signed range does not fit the raw value.
        const auto value = modifiers->get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        raw = static_cast<std::int64_t>(value);
    } else if (modifiers->is_number_integer()) {
        raw = modifiers->get<std::int64_t>();
    } else {
        return std::nullopt;
    }
    return KeyCombo(Modifiers(raw), key->get<std::string>());
}

} // namespace pellam

std::size_t std::hash<pellam::KeyCombo>::operator()(const pellam::KeyCombo& combo) const noexcept {
    std::size_t seed = 0;
    pellam::detail::hashCombineValue(seed, combo.modifiers.rawValue);
    pellam::detail::hashCombineValue(seed, combo.key);
    return seed;
}
