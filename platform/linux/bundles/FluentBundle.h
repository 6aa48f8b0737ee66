#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellam::platform {

namespace fluent {
// A parsed message or term; FluentBundle.cpp's own.
struct Entry;
} // namespace fluent

// The texts of a Gecko program (Firefox, Thunderbird) in one language, from the Fluent files (.ftl) it
// ships. Formats them as the program does on Linux when it gives no arguments: a select expression takes
// the variant its selector names (PLATFORM() gives "linux", a term's attribute its value), else its default;
// a variable is written as {$name}, a missing reference as {name}; no isolation marks go around placeables.
class FluentBundle {
public:
    struct Added {
        std::size_t entries = 0; // messages and terms added
        std::size_t skipped = 0; // well formed, but their id was already present or the bundle was full
        std::size_t junk = 0;    // entries (or comment lines) that did not parse, left out
    };

    // Adds the messages and terms of one file; an id already present keeps its first definition. Absent
    // (and nothing added) when the text is larger than any message file could sensibly be.
    std::optional<Added> add(std::string_view ftl);

    // A message's value, or one of its attributes ("label" or ".label"), with every placeable resolved;
    // absent when the message or attribute is missing or has no value, or when formatting it would pass
    // the bounds on nesting, expansion or length.
    // An argument the program gives a message (Gecko's data-l10n-args): a number or a text.
    struct Argument {
        std::string name;
        std::string value;
        bool number = false;
    };
    std::optional<std::string> format(std::string_view id, std::string_view attribute = {},
                                      const std::vector<Argument>& arguments = {}) const;

private:
    using Entries = std::map<std::string, std::shared_ptr<const fluent::Entry>, std::less<>>;
    Entries messages_;
    Entries terms_; // by their id without the leading "-"
};

} // namespace pellam::platform
