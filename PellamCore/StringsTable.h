#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pellam {

// A translation table in the `.strings` format that translators' tools read and write:
// `"key" = "value";` pairs with C-style comments. Text is UTF-8, or UTF-16 when the file starts
// with a byte-order mark. Keys and values must be quoted; a later pair replaces an earlier one.
class StringsTable {
public:
    // Larger inputs are refused so a stray file cannot make the parser hold megabytes of text.
    static constexpr std::size_t maxBytes = 4 * 1024 * 1024;

    // Absent on any malformed input (bad syntax, bad escape, invalid UTF-8 or UTF-16, too large).
    static std::optional<StringsTable> parse(std::string_view bytes);
    // Absent when the file cannot be read or does not parse.
    static std::optional<StringsTable> load(const std::filesystem::path& file);

    const std::string* find(std::string_view key) const;
    const std::map<std::string, std::string, std::less<>>& entries() const { return entries_; }

private:
    std::map<std::string, std::string, std::less<>> entries_;
};

} // namespace pellam
