#include "TimeFormat.h"

#include "L10n.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include <unicode/locid.h>
#include <unicode/numberformatter.h>

namespace pellam::TimeFormat {

namespace {

std::int64_t wholeSeconds(double seconds) {
    // 2^63 is the first double past the int64 range; converting it or anything larger is undefined.
    constexpr double limit = 9223372036854775808.0;
    if (std::isnan(seconds) || seconds < 0) {
        return 0;
    }
    if (seconds >= limit) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return static_cast<std::int64_t>(seconds);
}

// Numbers in the interface language's digits, decimal sign and grouping, with at most two decimals;
// `minimumDigits` pads the integer part with zeros.
icu::number::LocalizedNumberFormatter formatter(int minimumDigits) {
    return icu::number::NumberFormatter::withLocale(icu::Locale(L10n::locale().c_str()))
        .precision(icu::number::Precision::maxFraction(2))
        .integerWidth(icu::number::IntegerWidth::zeroFillTo(minimumDigits));
}

// ICU failing (no data for the locale) leaves the plain C form, which still shows the right value.
std::string shown(const icu::number::FormattedNumber& formatted, UErrorCode& status, std::string plain) {
    std::string text;
    formatted.toString(status).toUTF8String(text);
    return U_SUCCESS(status) && !text.empty() ? text : plain;
}

std::string number(std::int64_t value, int minimumDigits = 1) {
    UErrorCode status = U_ZERO_ERROR;
    std::string plain = std::to_string(value);
    if (plain.size() < static_cast<std::size_t>(minimumDigits)) {
        plain.insert(0, static_cast<std::size_t>(minimumDigits) - plain.size(), '0');
    }
    return shown(formatter(minimumDigits).formatInt(value, status), status, plain);
}

std::string number(double value) {
    UErrorCode status = U_ZERO_ERROR;
    std::array<char, 32> digits{};
    const auto [end, error] =
        std::to_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::general);
    return shown(formatter(1).formatDouble(value, status), status,
                 error == std::errc() ? std::string(digits.data(), end) : std::string());
}

} // namespace

std::string duration(double seconds) {
    const std::int64_t s = wholeSeconds(seconds);
    if (s < 60) {
        return L10n::string(LocalizedText("%@s", {number(s)}));
    }
    if (s < 3600) {
        return L10n::string(LocalizedText("%@m %@s", {number(s / 60), number(s % 60, 2)}));
    }
    return L10n::string(LocalizedText("%@h %@m", {number(s / 3600), number(s / 60 % 60, 2)}));
}

std::string delay(double seconds) {
    // std::round rounds halves away from zero; the formatter then writes the shortest form.
    return L10n::string(LocalizedText("%@s", {number(std::round(seconds * 100) / 100)}));
}

} // namespace pellam::TimeFormat
