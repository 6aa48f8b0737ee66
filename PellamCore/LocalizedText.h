#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellam {

// A text to show the user, as looked up: the pattern in the base language is the key, and the
// values come already formatted, so a translation can only move or respell them.
class LocalizedText {
public:
    // A plain literal: LocalizedText("Quit Pellam"), or a literal where a LocalizedText is expected.
    LocalizedText(const char* key) : key_(key) {}
    // A pattern with values: LocalizedText("%@m %@s", {"5", "07"}).
    LocalizedText(std::string key, std::vector<std::string> arguments = {})
        : key_(std::move(key)), arguments_(std::move(arguments)) {}

    // A pattern whose wording depends on `count` ("%lld more" against "1 more"): a table may hold one
    // form per plural category of its language under the key followed by "|one", "|few", "|many", ...;
    // the category's form is used when present, else "|other", else the key's own entry.
    static LocalizedText counted(std::string key, std::int64_t count, std::vector<std::string> arguments);

    const std::string& key() const { return key_; }
    const std::vector<std::string>& arguments() const { return arguments_; }
    const std::optional<std::int64_t>& count() const { return count_; }

    // Fills a pattern: %@, %d, %ld and %lld take the next argument; %1$@ (or %1$lld, ...) takes the
    // numbered one; %% is a percent sign. A placeholder with no argument left inserts nothing, and any
    // other conversion is copied as written.
    static std::string format(std::string_view pattern, const std::vector<std::string>& arguments);

private:
    std::string key_;
    std::vector<std::string> arguments_;
    std::optional<std::int64_t> count_;
};

} // namespace pellam
