#include "JsonReader.h"

#include "Utf8.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace pellam {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The length of the well-formed UTF-8 sequence at text[pos] (lead byte 0x80 or above), or 0.
std::size_t utf8SequenceLength(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const auto in = [&](std::size_t i, unsigned lo, unsigned hi) {
        return i < text.size() && byte(i) >= lo && byte(i) <= hi;
    };
    const unsigned lead = byte(pos);
    if (lead >= 0xC2 && lead <= 0xDF)
        return in(pos + 1, 0x80, 0xBF) ? 2 : 0;
    if (lead == 0xE0)
        return in(pos + 1, 0xA0, 0xBF) && in(pos + 2, 0x80, 0xBF) ? 3 : 0;
    if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF)
        return in(pos + 1, 0x80, 0xBF) && in(pos + 2, 0x80, 0xBF) ? 3 : 0;
    if (lead == 0xED)
        return in(pos + 1, 0x80, 0x9F) && in(pos + 2, 0x80, 0xBF) ? 3 : 0;
    if (lead == 0xF0)
        return in(pos + 1, 0x90, 0xBF) && in(pos + 2, 0x80, 0xBF) && in(pos + 3, 0x80, 0xBF) ? 4 : 0;
    if (lead >= 0xF1 && lead <= 0xF3)
        return in(pos + 1, 0x80, 0xBF) && in(pos + 2, 0x80, 0xBF) && in(pos + 3, 0x80, 0xBF) ? 4 : 0;
    if (lead == 0xF4)
        return in(pos + 1, 0x80, 0x8F) && in(pos + 2, 0x80, 0xBF) && in(pos + 3, 0x80, 0xBF) ? 4 : 0;
    return 0;
}

// Whether a number literal whose conversion fell out of range is too large (rather than too small):
// the decimal exponent of its first significant digit is positive.
bool overflows(std::string_view token) {
    std::size_t i = token.front() == '-' ? 1 : 0;
    std::int64_t exponent10 = 0;
    bool seenSignificant = false;
    std::int64_t integerDigits = 0;
    std::int64_t leadingFractionZeros = 0;
    for (; i < token.size() && isDigit(token[i]); ++i) {
        if (token[i] != '0' || seenSignificant) {
            seenSignificant = true;
            ++integerDigits;
        }
    }
    if (i < token.size() && token[i] == '.') {
        for (++i; i < token.size() && isDigit(token[i]); ++i) {
            if (!seenSignificant && token[i] == '0')
                ++leadingFractionZeros;
            else
                seenSignificant = true;
        }
    }
    if (!seenSignificant)
        return false; // zero never overflows
    exponent10 = integerDigits > 0 ? integerDigits - 1 : -(leadingFractionZeros + 1);
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        bool negative = false;
        if (token[i] == '+' || token[i] == '-')
            negative = token[i++] == '-';
        std::int64_t value = 0;
        for (; i < token.size(); ++i)
            value = std::min<std::int64_t>(value * 10 + (token[i] - '0'), std::int64_t{1} << 40);
        exponent10 += negative ? -value : value;
    }
    return exponent10 >= 0;
}

} // namespace

double JsonReader::Number::asDouble() const {
    switch (kind) {
    case Kind::integer:
        return static_cast<double>(integer);
    case Kind::unsignedInteger:
        return static_cast<double>(unsignedInteger);
    case Kind::floating:
        break;
    }
    return floating;
}

JsonReader::JsonReader(std::string_view text, std::size_t maxDepth) : text_(text), maxDepth_(maxDepth) {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF")
        pos_ = 3;
}

bool JsonReader::fail() {
    failed_ = true;
    return false;
}

void JsonReader::skipWhiteSpace() {
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return;
        ++pos_;
    }
}

bool JsonReader::consume(char c) {
    skipWhiteSpace();
    if (pos_ < text_.size() && text_[pos_] == c) {
        ++pos_;
        return true;
    }
    return false;
}

bool JsonReader::literal(std::string_view word) {
    skipWhiteSpace();
    if (text_.substr(pos_, word.size()) != word)
        return fail();
    pos_ += word.size();
    started_ = true;
    return true;
}

JsonReader::Type JsonReader::peek() {
    if (failed_)
        return Type::invalid;
    skipWhiteSpace();
    if (pos_ >= text_.size())
        return Type::invalid;
    switch (text_[pos_]) {
    case '{':
        return Type::object;
    case '[':
        return Type::array;
    case '"':
        return Type::string;
    case 't':
    case 'f':
        return Type::boolean;
    case 'n':
        return Type::null;
    default:
        return text_[pos_] == '-' || isDigit(text_[pos_]) ? Type::number : Type::invalid;
    }
}

bool JsonReader::readHex4(std::uint32_t& out) {
    if (text_.size() - pos_ < 4)
        return false;
    out = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexValue(text_[pos_ + static_cast<std::size_t>(i)]);
        if (digit < 0)
            return false;
        out = out * 16 + static_cast<std::uint32_t>(digit);
    }
    pos_ += 4;
    return true;
}

bool JsonReader::readString(std::string& out) {
    out.clear();
    if (failed_ || !consume('"'))
        return fail();
    started_ = true;
    const std::size_t size = text_.size();
    while (true) {
        // Copy the run of plain ASCII at once.
        std::size_t run = pos_;
        while (run < size) {
            const auto c = static_cast<unsigned char>(text_[run]);
            if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80)
                break;
            ++run;
        }
        out.append(text_.data() + pos_, run - pos_);
        pos_ = run;
        if (pos_ >= size)
            return fail();
        const auto c = static_cast<unsigned char>(text_[pos_]);
        if (c == '"') {
            ++pos_;
            return true;
        }
        if (c < 0x20)
            return fail(); // control characters must be escaped
        if (c >= 0x80) {
            const std::size_t length = utf8SequenceLength(text_, pos_);
            if (length == 0)
                return fail();
            out.append(text_.data() + pos_, length);
            pos_ += length;
            continue;
        }
        // An escape.
        if (++pos_ >= size)
            return fail();
        const char escape = text_[pos_++];
        switch (escape) {
        case '"':
        case '\\':
        case '/':
            out += escape;
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'u': {
            std::uint32_t code = 0;
            if (!readHex4(code))
                return fail();
            if (code >= 0xDC00 && code <= 0xDFFF)
                return fail(); // a low surrogate without its high one
            if (code >= 0xD800 && code <= 0xDBFF) {
                std::uint32_t low = 0;
                if (text_.substr(pos_, 2) != "\\u")
                    return fail();
                pos_ += 2;
                if (!readHex4(low) || low < 0xDC00 || low > 0xDFFF)
                    return fail();
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            }
            Utf8::append(out, code);
            break;
        }
        default:
            return fail();
        }
    }
}

bool JsonReader::readNumber(Number& out) {
    if (failed_)
        return false;
    skipWhiteSpace();
    const std::size_t size = text_.size();
    const std::size_t start = pos_;
    bool integral = true;
    if (pos_ < size && text_[pos_] == '-')
        ++pos_;
    if (pos_ >= size)
        return fail();
    if (text_[pos_] == '0') {
        ++pos_;
    } else if (isDigit(text_[pos_])) {
        while (pos_ < size && isDigit(text_[pos_]))
            ++pos_;
    } else {
        return fail();
    }
    if (pos_ < size && text_[pos_] == '.') {
        integral = false;
        if (++pos_ >= size || !isDigit(text_[pos_]))
            return fail();
        while (pos_ < size && isDigit(text_[pos_]))
            ++pos_;
    }
    if (pos_ < size && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
        integral = false;
        if (++pos_ < size && (text_[pos_] == '+' || text_[pos_] == '-'))
            ++pos_;
        if (pos_ >= size || !isDigit(text_[pos_]))
            return fail();
        while (pos_ < size && isDigit(text_[pos_]))
            ++pos_;
    }
    started_ = true;
    const std::string_view token = text_.substr(start, pos_ - start);
    const char* first = token.data();
    const char* last = token.data() + token.size();
    if (integral) {
        // Like nlohmann: an integer that does not fit 64 bits is read as a floating-point number.
        if (token.front() == '-') {
            std::int64_t value = 0;
            if (std::from_chars(first, last, value).ec == std::errc()) {
                out.kind = Number::Kind::integer;
                out.integer = value;
                return true;
            }
        } else {
            std::uint64_t value = 0;
            if (std::from_chars(first, last, value).ec == std::errc()) {
                out.kind = Number::Kind::unsignedInteger;
                out.unsignedInteger = value;
                return true;
            }
        }
    }
    double value = 0;
    const auto result = std::from_chars(first, last, value);
    if (result.ec == std::errc::result_out_of_range) {
        if (overflows(token))
            return fail(); // nlohmann refuses a number it would read as infinity
        value = token.front() == '-' ? -0.0 : 0.0;
    } else if (result.ec != std::errc() || result.ptr != last || !std::isfinite(value)) {
        return fail();
    }
    out.kind = Number::Kind::floating;
    out.floating = value;
    return true;
}

bool JsonReader::readBoolean(bool& out) {
    if (failed_)
        return false;
    skipWhiteSpace();
    if (pos_ < text_.size() && text_[pos_] == 't') {
        out = true;
        return literal("true");
    }
    out = false;
    return literal("false");
}

bool JsonReader::readNull() {
    return !failed_ && literal("null");
}

bool JsonReader::enter() {
    if (first_.size() >= maxDepth_)
        return fail();
    first_.push_back(true);
    started_ = true;
    return true;
}

bool JsonReader::beginObject() {
    if (failed_ || !consume('{'))
        return fail();
    return enter();
}

bool JsonReader::beginArray() {
    if (failed_ || !consume('['))
        return fail();
    return enter();
}

bool JsonReader::nextMember(std::string& key) {
    if (failed_ || first_.empty())
        return fail();
    if (consume('}')) {
        first_.pop_back();
        return false;
    }
    if (!first_.back() && !consume(','))
        return fail();
    first_.back() = false;
    if (!readString(key) || !consume(':'))
        return fail();
    return true;
}

bool JsonReader::nextElement() {
    if (failed_ || first_.empty())
        return fail();
    if (consume(']')) {
        first_.pop_back();
        return false;
    }
    if (!first_.back() && !consume(','))
        return fail();
    first_.back() = false;
    return true;
}

bool JsonReader::skipValue() {
    switch (peek()) {
    case Type::object:
        if (!beginObject())
            return false;
        while (nextMember(scratch_)) {
            if (!skipValue())
                return false;
        }
        return !failed_;
    case Type::array:
        if (!beginArray())
            return false;
        while (nextElement()) {
            if (!skipValue())
                return false;
        }
        return !failed_;
    case Type::string:
        return readString(scratch_);
    case Type::number: {
        Number number;
        return readNumber(number);
    }
    case Type::boolean: {
        bool value = false;
        return readBoolean(value);
    }
    case Type::null:
        return readNull();
    case Type::invalid:
        break;
    }
    return fail();
}

bool JsonReader::finish() {
    if (failed_ || !started_ || !first_.empty())
        return fail();
    skipWhiteSpace();
    return pos_ == text_.size() || fail();
}

} // namespace pellam
