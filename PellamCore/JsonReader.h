#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pellam {

// A strict pull reader of one JSON text that fills the caller's values directly, without building a tree.
// It accepts exactly the texts nlohmann::json::parse accepts (RFC 8259 grammar, well-formed UTF-8, paired
// surrogate escapes, an optional leading byte-order mark, no number beyond the range of a double), and in
// addition refuses containers nested deeper than maxDepth. Failures are sticky: after one, every call fails.
class JsonReader {
public:
    enum class Type { invalid, object, array, string, number, boolean, null };

    struct Number {
        enum class Kind { integer, unsignedInteger, floating };
        Kind kind = Kind::integer;
        std::int64_t integer = 0;          // kind integer: a negative integer literal
        std::uint64_t unsignedInteger = 0; // kind unsignedInteger: a non-negative integer literal
        double floating = 0;               // kind floating: a fraction, an exponent or a too-large integer
        double asDouble() const;
    };

    explicit JsonReader(std::string_view text, std::size_t maxDepth = 64);

    // The type of the next value, judged by its first character, without consuming it.
    Type peek();
    bool readString(std::string& out);
    bool readNumber(Number& out);
    bool readBoolean(bool& out);
    bool readNull();
    bool skipValue();

    // After beginObject, nextMember gives one key at a time (the caller then reads or skips its value) and
    // returns false at the closing brace; likewise nextElement after beginArray. Check failed() after false.
    bool beginObject();
    bool nextMember(std::string& key);
    bool beginArray();
    bool nextElement();

    // True when exactly one complete value was read and only white space follows.
    bool finish();
    bool failed() const { return failed_; }

private:
    bool fail();
    void skipWhiteSpace();
    bool consume(char c);
    bool literal(std::string_view word);
    bool readHex4(std::uint32_t& out);
    bool enter();

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t maxDepth_;
    std::vector<bool> first_; // per open container: no member or element read yet
    bool started_ = false;
    bool failed_ = false;
    std::string scratch_;
};

} // namespace pellam
