#include "LocalizedText.h"

#include <cstddef>

namespace pellam {

namespace {

// Length of the conversion at the start of `rest` (after the % and any position), or 0 if unknown.
std::size_t conversionLength(std::string_view rest) {
    for (std::string_view conversion : {"@", "d", "ld", "lld"}) {
        if (rest.starts_with(conversion)) {
            return conversion.size();
        }
    }
    return 0;
}

} // namespace

LocalizedText LocalizedText::counted(std::string key, std::int64_t count,
                                     std::vector<std::string> arguments) {
    LocalizedText text(std::move(key), std::move(arguments));
    text.count_ = count;
    return text;
}

std::string LocalizedText::format(std::string_view pattern, const std::vector<std::string>& arguments) {
    std::string out;
    out.reserve(pattern.size());
    std::size_t next = 0;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const auto percent = pattern.find('%', i);
        out.append(pattern.substr(i, percent - i));
        if (percent == std::string_view::npos) {
            break;
        }
        i = percent + 1;
        if (pattern.substr(i, 1) == "%") {
            out += '%';
            ++i;
            continue;
        }

        // A position is 1 to 9 digits, then '$'; more digits cannot name an argument anyway.
        std::size_t digits = 0;
        std::size_t position = 0;
        while (digits < 10 && i + digits < pattern.size() && pattern[i + digits] >= '0' &&
               pattern[i + digits] <= '9') {
            position = position * 10 + static_cast<std::size_t>(pattern[i + digits] - '0');
            ++digits;
        }
        const bool positional =
            digits > 0 && digits < 10 && position > 0 && pattern.substr(i + digits, 1) == "$";
        const std::size_t start = positional ? i + digits + 1 : i;
        const std::size_t length = conversionLength(pattern.substr(start));
        if (length == 0 || (digits > 0 && !positional)) {
            out += '%';
            continue;
        }

        const std::size_t index = positional ? position - 1 : next++;
        if (index < arguments.size()) {
            out += arguments[index];
        }
        i = start + length;
    }
    return out;
}

} // namespace pellam
