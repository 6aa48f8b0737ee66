#include "StringsTable.h"

#include "AtomicFile.h"
#include "Utf8.h"

namespace pellam {

namespace {

bool isHighSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

std::optional<std::string> utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    if (bytes.size() % 2 != 0) {
        return std::nullopt;
    }
    std::string out;
    out.reserve(bytes.size());
    auto unit = [&](std::size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (char32_t(a) << 8 | b) : (char32_t(b) << 8 | a);
    };
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        char32_t c = unit(i);
        if (isHighSurrogate(c)) {
            if (i + 2 >= bytes.size() || !isLowSurrogate(unit(i + 2))) {
                return std::nullopt;
            }
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        } else if (isLowSurrogate(c)) {
            return std::nullopt;
        }
        Utf8::append(out, c);
    }
    return out;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto lead = static_cast<unsigned char>(s[i]);
        std::size_t length = 0;
        char32_t c = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            c = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            c = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            c = lead & 0x07;
        } else {
            return false;
        }
        if (s.size() - i < length) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(s[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            c = (c << 6) | (next & 0x3F);
        }
        static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < smallest[length] || c > 0x10FFFF || isHighSurrogate(c) || isLowSurrogate(c)) {
            return false;
        }
        i += length;
    }
    return true;
}

// A single forward pass: every step consumes input or fails, so work is linear in the size.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    std::optional<std::map<std::string, std::string, std::less<>>> run() {
        std::map<std::string, std::string, std::less<>> entries;
        while (true) {
            if (!skipBlanks()) {
                return std::nullopt;
            }
            if (pos_ == text_.size()) {
                return entries;
            }
            auto key = quoted();
            if (!key || !skipBlanks() || !consume('=') || !skipBlanks()) {
                return std::nullopt;
            }
            auto value = quoted();
            if (!value || !skipBlanks() || !consume(';')) {
                return std::nullopt;
            }
            entries.insert_or_assign(std::move(*key), std::move(*value));
        }
    }

private:
    bool consume(char c) {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    // Skips white space and comments; false on a comment that never ends.
    bool skipBlanks() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                ++pos_;
            } else if (text_.substr(pos_, 2) == "//") {
                const auto end = text_.find('\n', pos_);
                pos_ = end == std::string_view::npos ? text_.size() : end + 1;
            } else if (text_.substr(pos_, 2) == "/*") {
                const auto end = text_.find("*/", pos_ + 2);
                if (end == std::string_view::npos) {
                    return false;
                }
                pos_ = end + 2;
            } else {
                break;
            }
        }
        return true;
    }

    std::optional<char32_t> hex4() {
        if (text_.size() - pos_ < 4) {
            return std::nullopt;
        }
        char32_t value = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text_[pos_++];
            value <<= 4;
            if (c >= '0' && c <= '9') {
                value |= char32_t(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                value |= char32_t(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                value |= char32_t(c - 'A' + 10);
            } else {
                return std::nullopt;
            }
        }
        return value;
    }

    // \u or \U and four hex digits; a surrogate pair is two such escapes in a row.
    bool unicodeEscape(std::string& out) {
        auto c = hex4();
        if (!c || isLowSurrogate(*c)) {
            return false;
        }
        if (isHighSurrogate(*c)) {
            if (text_.substr(pos_, 2) != "\\u" && text_.substr(pos_, 2) != "\\U") {
                return false;
            }
            pos_ += 2;
            const auto low = hex4();
            if (!low || !isLowSurrogate(*low)) {
                return false;
            }
            *c = 0x10000 + ((*c - 0xD800) << 10) + (*low - 0xDC00);
        }
        Utf8::append(out, *c);
        return true;
    }

    std::optional<std::string> quoted() {
        if (!consume('"')) {
            return std::nullopt;
        }
        std::string out;
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (c == '"') {
                return out;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ == text_.size()) {
                return std::nullopt;
            }
            switch (text_[pos_++]) {
            case '"':
                out += '"';
                break;
            case '\'':
                out += '\'';
                break;
            case '\\':
                out += '\\';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'u':
            case 'U':
                if (!unicodeEscape(out)) {
                    return std::nullopt;
                }
                break;
            default:
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

} // namespace

std::optional<StringsTable> StringsTable::parse(std::string_view bytes) {
    if (bytes.size() > maxBytes) {
        return std::nullopt;
    }
    std::optional<std::string> decoded;
    if (bytes.starts_with("\xFF\xFE")) {
        decoded = utf16ToUtf8(bytes.substr(2), false);
    } else if (bytes.starts_with("\xFE\xFF")) {
        decoded = utf16ToUtf8(bytes.substr(2), true);
    } else {
        decoded = std::string(bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : bytes);
    }
    if (!decoded || !isValidUtf8(*decoded)) {
        return std::nullopt;
    }
    auto entries = Parser(*decoded).run();
    if (!entries) {
        return std::nullopt;
    }
    StringsTable table;
    table.entries_ = std::move(*entries);
    return table;
}

std::optional<StringsTable> StringsTable::load(const std::filesystem::path& file) {
    const auto bytes = AtomicFile::read(file, maxBytes);
    if (!bytes) {
        return std::nullopt;
    }
    return parse(*bytes);
}

const std::string* StringsTable::find(std::string_view key) const {
    const auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

} // namespace pellam
