#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellam {

// A dotted program version as feeds and builds write it: "1.10" is newer than "1.9", "1.0" equals
// "1.0.0", and a version with a label ("1.2-beta2", "1.2rc1") comes before the release it leads to.
class Version {
public:
    // Absent unless the text starts with a number (after an optional "v").
    static std::optional<Version> parse(std::string_view text);

    // The text as given, trimmed.
    const std::string& text() const { return text_; }
    bool isPrerelease() const { return !label_.empty(); }

    std::strong_ordering operator<=>(const Version& other) const;
    bool operator==(const Version& other) const { return (*this <=> other) == 0; }

private:
    Version() = default;

    std::vector<std::uint64_t> numbers_; // without trailing zeros
    std::string label_;                  // lower case; empty for a release
    std::string text_;
};

} // namespace pellam
