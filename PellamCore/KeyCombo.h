#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace pellam {

// One keyboard shortcut: a set of modifier keys and the label of one key.
struct KeyCombo {
    // Modifier bit set. Any raw value is accepted and kept as it is.
    class Modifiers {
    public:
        static const Modifiers shift;    // 1
        static const Modifiers option;   // 2
        static const Modifiers control;  // 4
        static const Modifiers command;  // 8
        static const Modifiers function; // 16

        constexpr Modifiers() = default;
        constexpr explicit Modifiers(std::int64_t raw) : rawValue(raw) {}
        Modifiers(std::initializer_list<Modifiers> members);

        // From the menu item mask: bit 8 marks the absence of command.
        static Modifiers fromAX(std::int64_t raw);

        constexpr bool isEmpty() const { return rawValue == 0; }
        constexpr bool contains(Modifiers m) const { return (rawValue & m.rawValue) == m.rawValue; }
        constexpr bool isSubset(Modifiers of) const { return (rawValue & ~of.rawValue) == 0; }
        constexpr bool isSuperset(Modifiers of) const { return of.isSubset(*this); }
        constexpr bool isDisjoint(Modifiers with) const { return (rawValue & with.rawValue) == 0; }
        constexpr Modifiers unionWith(Modifiers m) const { return Modifiers(rawValue | m.rawValue); }
        constexpr Modifiers intersection(Modifiers m) const { return Modifiers(rawValue & m.rawValue); }
        constexpr Modifiers symmetricDifference(Modifiers m) const {
            return Modifiers(rawValue ^ m.rawValue);
        }
        constexpr Modifiers subtracting(Modifiers m) const { return Modifiers(rawValue & ~m.rawValue); }
        constexpr void insert(Modifiers m) { rawValue |= m.rawValue; }
        constexpr void remove(Modifiers m) { rawValue &= ~m.rawValue; }
        constexpr void update(Modifiers m) { rawValue |= m.rawValue; }

        // Glyphs of the present members in the fixed order fn ⌃ ⌥ ⇧ ⌘.
        std::string display() const;
        std::vector<std::string> glyphs() const;

        constexpr bool operator==(const Modifiers&) const = default;

        std::int64_t rawValue = 0;
    };

    KeyCombo() = default;
    KeyCombo(Modifiers modifiers, std::string key) : modifiers(modifiers), key(std::move(key)) {}

    // Builds a combo from the menu item's shortcut attributes; absent when no key label is found.
    static std::optional<KeyCombo> make(const std::optional<std::string>& character,
                                        std::optional<std::int64_t> virtualKey,
                                        std::optional<std::int64_t> glyph, std::int64_t modifiers);
    static std::optional<std::string> keyForVirtualKey(std::int64_t code);
    static std::optional<std::string> keyForGlyph(std::int64_t code);
    // Full Unicode upper-casing, locale-independent (the German sharp s becomes SS): key labels from any
    // source compare equal only when cased the same way.
    static std::string upperCased(const std::string& text);

    std::string display() const;
    std::vector<std::string> caps() const;

    nlohmann::ordered_json toJson() const;
    static std::optional<KeyCombo> fromJson(const nlohmann::ordered_json& json);

    bool operator==(const KeyCombo&) const = default;

    Modifiers modifiers;
    std::string key;
};

} // namespace pellam

template <> struct std::hash<pellam::KeyCombo> {
    std::size_t operator()(const pellam::KeyCombo& combo) const noexcept;
};
