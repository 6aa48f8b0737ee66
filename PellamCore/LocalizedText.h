#pragma once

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

    const std::string& key() const { return key_; }
    const std::vector<std::string>& arguments() const { return arguments_; }

    // Fills a pattern: %@, %d, %ld and %lld take the next argument; %1$@ (or %1$lld, ...) takes the
    // numbered one; %% is a percent sign. A placeholder with no argument left inserts nothing, and any
    // other conversion is copied as written.
    static std::string format(std::string_view pattern, const std::vector<std::string>& arguments);

private:
    std::string key_;
    std::vector<std::string> arguments_;
};

} // namespace pellam
