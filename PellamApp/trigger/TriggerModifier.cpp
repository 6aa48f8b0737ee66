#include "TriggerModifier.h"

#include "L10n.h"
#include "platform/InputEvent.h"

namespace pellam {

TriggerModifier TriggerModifier::current(const platform::SettingsStore& settings) {
    const auto stored = settings.string("triggerModifier");
    return stored ? fromRawValue(*stored).value_or(control) : control;
}

std::optional<TriggerModifier> TriggerModifier::fromRawValue(std::string_view raw) {
    for (const auto value : allCases) {
        if (TriggerModifier(value).rawValue() == raw) {
            return TriggerModifier(value);
        }
    }
    return std::nullopt;
}

std::string_view TriggerModifier::rawValue() const {
    switch (value) {
    case command:
        return "command";
    case option:
        return "option";
    case control:
        return "control";
    }
    return "command";
}

std::string TriggerModifier::name() const {
    // The English name is the key; the tables give the words of the desktop at hand (Super, Alt).
    switch (value) {
    case command:
        return L10n::string("Command");
    case option:
        return L10n::string("Option");
    case control:
        return L10n::string("Control");
    }
    return {};
}

std::uint64_t TriggerModifier::flag() const {
    switch (value) {
    case command:
        return platform::ModifierFlag::command;
    case option:
        return platform::ModifierFlag::option;
    case control:
        return platform::ModifierFlag::control;
    }
    return 0;
}

std::vector<std::uint64_t> TriggerModifier::otherModifierFlags() const {
    // Fn never counts: on many keyboards it only reaches other keys (arrows, F-keys) and makes no
    // shortcut of its own.
    std::vector<std::uint64_t> others;
    for (const auto bit :
         {platform::ModifierFlag::command, platform::ModifierFlag::option, platform::ModifierFlag::control}) {
        if (bit != flag()) {
            others.push_back(bit);
        }
    }
    return others;
}

} // namespace pellam
