#include "ShortcutMatcher.h"

#include <algorithm>
#include <array>

#include "platform/InputEvent.h"

namespace pellam {

namespace {

using Modifiers = KeyCombo::Modifiers;

// Insert sits where the Help key is and belongs to the same navigation block.
constexpr std::array<std::int64_t, 23> implicitFunctionKeys = {
    123, 124, 125, 126,                                      // arrows
    115, 119, 116, 121, 117, 114, platform::KeyCode::insert, // Home, End, PgUp, PgDn, Fwd Del, Help, Insert
    122, 120, 99,  118, 96,  97,  98,
    100, 101, 109, 103, 111}; // F1–F12

Modifiers modifiersOf(std::uint64_t flags) {
    Modifiers out;
    if (flags & platform::ModifierFlag::shift)
        out.insert(Modifiers::shift);
    if (flags & platform::ModifierFlag::option)
        out.insert(Modifiers::option);
    if (flags & platform::ModifierFlag::control)
        out.insert(Modifiers::control);
    if (flags & platform::ModifierFlag::command)
        out.insert(Modifiers::command);
    if (flags & platform::ModifierFlag::function)
        out.insert(Modifiers::function);
    return out;
}

} // namespace

bool ShortcutMatcher::carriesFunctionImplicitly(std::int64_t keyCode) {
    return std::find(implicitFunctionKeys.begin(), implicitFunctionKeys.end(), keyCode) !=
           implicitFunctionKeys.end();
}

std::optional<KeyCombo> ShortcutMatcher::combo(std::int64_t keyCode, std::uint64_t flags,
                                               platform::KeyboardLayout& layout) {
    Modifiers modifiers = modifiersOf(flags);
    const auto named = KeyCombo::keyForVirtualKey(keyCode);
    if (named && carriesFunctionImplicitly(keyCode))
        modifiers.remove(Modifiers::function);
    // Plain and shifted typing is text, never a shortcut; Print Screen types nothing, and desktops bind it
    // alone.
    if ((modifiers.isEmpty() || modifiers == Modifiers::shift) && keyCode != platform::KeyCode::print)
        return std::nullopt;
    if (named)
        return KeyCombo(modifiers, *named);
    if (keyCode < 0 || keyCode > 0xFFFF)
        return std::nullopt;
    // The layout gives the unshifted text, whatever is held: menus label Ctrl+Shift+S as S, not as the
    // shifted character.
    const auto text = layout.text(keyCode);
    if (!text || text->empty())
        return std::nullopt;
    return KeyCombo(modifiers, KeyCombo::upperCased(*text));
}

} // namespace pellam
