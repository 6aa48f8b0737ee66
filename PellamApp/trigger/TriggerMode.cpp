#include "TriggerMode.h"

#include "L10n.h"

namespace pellam {

TriggerMode TriggerMode::current(const platform::SettingsStore& settings) {
    return settings.string("triggerMode") == "doubleTap" ? doubleTap : hold;
}

std::optional<TriggerMode> TriggerMode::fromRawValue(std::string_view raw) {
    for (const auto value : allCases) {
        if (TriggerMode(value).rawValue() == raw) {
            return TriggerMode(value);
        }
    }
    return std::nullopt;
}

std::string_view TriggerMode::rawValue() const {
    return value == doubleTap ? "doubleTap" : "hold";
}

std::string TriggerMode::hint(TriggerModifier modifier) const {
    // One pattern per mode, so a translation may put the key's name wherever its grammar wants it.
    const char* pattern =
        value == doubleTap ? "Double-tap and hold %@ to see shortcuts" : "Hold %@ to see shortcuts";
    return L10n::string(LocalizedText(pattern, {modifier.name()}));
}

} // namespace pellam
