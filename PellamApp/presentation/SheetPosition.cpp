#include "SheetPosition.h"

#include "L10n.h"

namespace pellam {

SheetPosition SheetPosition::current(const platform::SettingsStore& settings) {
    const auto raw = settings.string("sheetPosition");
    return raw ? fromRawValue(*raw).value_or(center) : center;
}

std::optional<SheetPosition> SheetPosition::fromRawValue(std::string_view raw) {
    for (Case value : allCases) {
        if (SheetPosition(value).rawValue() == raw) {
            return SheetPosition(value);
        }
    }
    return std::nullopt;
}

std::string_view SheetPosition::rawValue() const {
    switch (value) {
    case nearPointer:
        return "nearPointer";
    case followWindow:
        return "followWindow";
    case center:
        break;
    }
    return "center";
}

std::string SheetPosition::label() const {
    switch (value) {
    case nearPointer:
        return L10n::string("Near pointer");
    case followWindow:
        return L10n::string("Over frontmost window");
    case center:
        break;
    }
    return L10n::string("Center of screen");
}

std::string SheetPosition::explanation() const {
    switch (value) {
    case nearPointer:
        return L10n::string(
            "The shortcut sheet appears near the mouse pointer, useful on wide or multi-monitor setups.");
    case followWindow:
        return L10n::string("The shortcut sheet appears over the frontmost window, so it stays with what you "
                            "are working on.");
    case center:
        break;
    }
    return L10n::string("The shortcut sheet appears centered on the active screen.");
}

} // namespace pellam
