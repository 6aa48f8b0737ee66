#include "Version.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

namespace pellam {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view trimmed(std::string_view text) {
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Takes the leading run of digits; its value, absent when there is none or it overflows.
std::optional<std::uint64_t> takeNumber(std::string_view& text) {
    const auto digits = std::min(text.size(), text.find_first_not_of("0123456789"));
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + digits, value);
    text.remove_prefix(digits);
    if (digits == 0 || error != std::errc()) {
        return std::nullopt;
    }
    return value;
}

// Labels compare run by run: digits as numbers ("beta2" < "beta10"), letters as text ("alpha" < "beta"
// < "rc"); a label that is a prefix of the other comes first.
std::strong_ordering compareLabels(std::string_view a, std::string_view b) {
    while (!a.empty() && !b.empty()) {
        if (isDigit(a.front()) && isDigit(b.front())) {
            const auto x = takeNumber(a).value_or(std::numeric_limits<std::uint64_t>::max());
            const auto y = takeNumber(b).value_or(std::numeric_limits<std::uint64_t>::max());
            if (x != y) {
                return x <=> y;
            }
            continue;
        }
        if (const auto order = a.front() <=> b.front(); order != 0) {
            return order;
        }
        a.remove_prefix(1);
        b.remove_prefix(1);
    }
    return a.size() <=> b.size();
}

} // namespace

std::optional<Version> Version::parse(std::string_view text) {
    text = trimmed(text);
    Version version;
    version.text_ = std::string(text);
    if (!text.empty() && (text.front() == 'v' || text.front() == 'V')) {
        text.remove_prefix(1);
    }
    // Build metadata after "+" names a build, not a newer program.
    text = text.substr(0, text.find('+'));
    for (;;) {
        const auto number = takeNumber(text);
        if (!number) {
            return std::nullopt;
        }
        version.numbers_.push_back(*number);
        if (text.size() < 2 || text.front() != '.' || !isDigit(text[1])) {
            break;
        }
        text.remove_prefix(1);
    }
    while (!version.numbers_.empty() && version.numbers_.back() == 0) {
        version.numbers_.pop_back();
    }
    if (text.empty()) {
        return version;
    }
    // "1.2-beta", "1.2.beta", "1.2_rc1" and "1.2b3" alike: what follows the numbers is a label.
    if (text.front() == '-' || text.front() == '.' || text.front() == '_') {
        text.remove_prefix(1);
    }
    if (text.empty() || !std::isalnum(static_cast<unsigned char>(text.front()))) {
        return std::nullopt;
    }
    for (const char c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') {
            return std::nullopt;
        }
        version.label_.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return version;
}

std::strong_ordering Version::operator<=>(const Version& other) const {
    const auto& a = numbers_;
    const auto& b = other.numbers_;
    if (const auto order = std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end());
        order != 0) {
        return order;
    }
    if (label_.empty() != other.label_.empty()) {
        return label_.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
    }
    return compareLabels(label_, other.label_);
}

} // namespace pellam
