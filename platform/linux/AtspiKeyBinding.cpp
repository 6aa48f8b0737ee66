#include "AtspiKeyBinding.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include <QKeySequence>
#include <QString>

#include <xkbcommon/xkbcommon.h>

#include "platform/InputEvent.h"

namespace pellam::platform {

namespace {

// Accessibility modifier mask: shift 1, option 2, control 4, and 8 when the command key is absent.
constexpr std::int64_t shiftBit = 1;
constexpr std::int64_t optionBit = 2;
constexpr std::int64_t controlBit = 4;
constexpr std::int64_t noCommandBit = 8;

// Keys that have no printable character, by their key names, with the virtual key code of the same key.
constexpr std::array<std::pair<std::string_view, std::int64_t>, 33> namedKeys{{
    {"Return", 36},   {"Tab", 48},       {"ISO_Left_Tab", 48},
    {"space", 49},    {"BackSpace", 51}, {"Escape", 53},
    {"KP_Enter", 76}, {"F1", 122},       {"F2", 120},
    {"F3", 99},       {"F4", 118},       {"F5", 96},
    {"F6", 97},       {"F7", 98},        {"F8", 100},
    {"F9", 101},      {"F10", 109},      {"F11", 103},
    {"F12", 111},     {"Help", 114},     {"Insert", KeyCode::insert},
    {"Home", 115},    {"Page_Up", 116},  {"Prior", 116},
    {"Delete", 117},  {"End", 119},      {"Page_Down", 121},
    {"Next", 121},    {"Left", 123},     {"Right", 124},
    {"Down", 125},    {"Up", 126},       {"Print", KeyCode::print},
}};

// GTK reads modifier names in any case: menus write "<Primary>", shortcuts windows "<ctrl>".
std::optional<std::int64_t> modifierBit(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (lower == "primary" || lower == "control" || lower == "ctrl" || lower == "ctl")
        return controlBit;
    if (lower == "alt" || lower == "mod1")
        return optionBit;
    if (lower == "shift" || lower == "shft")
        return shiftBit;
    if (lower == "super" || lower == "meta" || lower == "mod4")
        return 0; // command: the absence of the no-command bit
    return std::nullopt;
}

// Qt's named keys with the virtual key code of the same key.
constexpr std::array<std::pair<int, std::int64_t>, 31> qtNamedKeys{{
    {Qt::Key_Return, 36},
    {Qt::Key_Enter, 76},
    {Qt::Key_Tab, 48},
    {Qt::Key_Backtab, 48},
    {Qt::Key_Space, 49},
    {Qt::Key_Backspace, 51},
    {Qt::Key_Escape, 53},
    {Qt::Key_F1, 122},
    {Qt::Key_F2, 120},
    {Qt::Key_F3, 99},
    {Qt::Key_F4, 118},
    {Qt::Key_F5, 96},
    {Qt::Key_F6, 97},
    {Qt::Key_F7, 98},
    {Qt::Key_F8, 100},
    {Qt::Key_F9, 101},
    {Qt::Key_F10, 109},
    {Qt::Key_F11, 103},
    {Qt::Key_F12, 111},
    {Qt::Key_Help, 114},
    {Qt::Key_Insert, KeyCode::insert},
    {Qt::Key_Home, 115},
    {Qt::Key_PageUp, 116},
    {Qt::Key_Delete, 117},
    {Qt::Key_End, 119},
    {Qt::Key_PageDown, 121},
    {Qt::Key_Left, 123},
    {Qt::Key_Right, 124},
    {Qt::Key_Down, 125},
    {Qt::Key_Up, 126},
    {Qt::Key_Print, KeyCode::print},
}};

// The text, if it is one well-formed UTF-8 character that is not a control character.
std::optional<std::string_view> singleCharacter(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    const auto lead = static_cast<unsigned char>(text.front());
    if (lead < 0x20 || lead == 0x7F || (lead >= 0x80 && lead < 0xC2) || lead > 0xF4)
        return std::nullopt;
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (text.size() != length)
        return std::nullopt;
    for (const char c : text.substr(1)) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            return std::nullopt;
    }
    return text;
}

// The one character after "Alt+", if that is all the text holds.
std::optional<std::string_view> altCharacter(std::string_view text) {
    constexpr std::string_view alt = "Alt+";
    if (!text.starts_with(alt))
        return std::nullopt;
    return singleCharacter(text.substr(alt.size()));
}

} // namespace

std::optional<AtspiKeyBinding> AtspiKeyBinding::parse(std::string_view binding, Form form,
                                                      std::string_view title) {
    if (form == Form::qt)
        return parseQt(binding, title);

    const auto first = binding.find(';');
    if (first == std::string_view::npos)
        return std::nullopt;
    const auto second = binding.find(';', first + 1);
    if (second == std::string_view::npos)
        return std::nullopt;
    return parseAccelerator(binding.substr(second + 1));
}

std::optional<AtspiKeyBinding> AtspiKeyBinding::parseAccelerator(std::string_view accelerator) {
    AtspiKeyBinding result;
    bool command = false;
    while (!accelerator.empty() && accelerator.front() == '<') {
        const auto close = accelerator.find('>');
        if (close == std::string_view::npos)
            return std::nullopt;
        const auto bit = modifierBit(accelerator.substr(1, close - 1));
        if (!bit)
            return std::nullopt; // a modifier we cannot show would misstate the shortcut
        if (*bit == 0)
            command = true;
        result.modifiers |= *bit;
        accelerator.remove_prefix(close + 1);
    }
    if (accelerator.empty())
        return std::nullopt;
    if (!command)
        result.modifiers |= noCommandBit;

    for (const auto& [name, code] : namedKeys) {
        if (accelerator == name) {
            result.virtualKey = code;
            // ISO_Left_Tab is what Tab gives with Shift held, so its shortcut holds Shift whether or not
            // the accelerator names it.
            if (name == "ISO_Left_Tab")
                result.modifiers |= shiftBit;
            return result;
        }
    }
    const std::string name(accelerator);
    const xkb_keysym_t sym = xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_NO_FLAGS);
    if (sym == XKB_KEY_NoSymbol) {
        // Gecko names a printable key by its character ("<Control>+", "]") where GTK writes "plus".
        if (const auto character = singleCharacter(accelerator)) {
            result.character = std::string(*character);
            return result;
        }
        return std::nullopt;
    }
    std::array<char, 16> text{};
    const int written = xkb_keysym_to_utf8(sym, text.data(), text.size());
    // written counts the terminating NUL; control characters are no printable key.
    if (written <= 1 || static_cast<unsigned char>(text[0]) < 0x20 || text[0] == 0x7F)
        return std::nullopt;
    result.character = std::string(text.data());
    return result;
}

std::optional<AtspiKeyBinding> AtspiKeyBinding::parseQt(std::string_view text, std::string_view title) {
    // A mnemonic is "Alt+" and the very character the title marks; a shortcut names its key in capitals.
    if (const auto mnemonic = altCharacter(text); mnemonic && title.find(*mnemonic) != std::string_view::npos)
        return std::nullopt;
    const auto sequence = QKeySequence::fromString(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), QKeySequence::PortableText);
    // A sequence of several key presses ("Ctrl+K, Ctrl+C") is no single combination.
    if (sequence.count() != 1)
        return std::nullopt;
    const QKeyCombination combination = sequence[0];
    const int key = combination.key();
    if (key == Qt::Key_unknown || key == 0)
        return std::nullopt;

    AtspiKeyBinding result;
    const auto modifiers = combination.keyboardModifiers();
    if (modifiers.testFlag(Qt::ShiftModifier))
        result.modifiers |= shiftBit;
    if (modifiers.testFlag(Qt::AltModifier))
        result.modifiers |= optionBit;
    if (modifiers.testFlag(Qt::ControlModifier))
        result.modifiers |= controlBit;
    if (!modifiers.testFlag(Qt::MetaModifier))
        result.modifiers |= noCommandBit;

    for (const auto& [named, code] : qtNamedKeys) {
        if (key == named) {
            result.virtualKey = code;
            // Backtab is Tab with Shift held, as GTK's ISO_Left_Tab.
            if (key == Qt::Key_Backtab)
                result.modifiers |= shiftBit;
            return result;
        }
    }
    // Printable keys are their Unicode character; the other named keys (media, function keys past F12)
    // have nothing to show.
    if (key >= Qt::Key_Escape || key < 0x20 || key == 0x7F)
        return std::nullopt;
    const char32_t character = static_cast<char32_t>(key);
    result.character = QString::fromUcs4(&character, 1).toStdString();
    return result;
}

} // namespace pellam::platform
