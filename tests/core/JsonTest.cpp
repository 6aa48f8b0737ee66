// JsonReader and JsonWriter, held to nlohmann::json: the reader must accept exactly what nlohmann's parser
// accepts and read the same values; the writer must write what nlohmann's dump() writes.
#include "JsonReader.h"
#include "JsonWriter.h"

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace pellam {
namespace {

using Json = nlohmann::ordered_json;

// Reads any value into a nlohmann tree, so both parsers can be compared value for value.
bool readTree(JsonReader& in, Json& out) {
    switch (in.peek()) {
    case JsonReader::Type::object: {
        out = Json::object();
        in.beginObject();
        std::string key;
        while (in.nextMember(key)) {
            Json value;
            if (!readTree(in, value))
                return false;
            out[key] = std::move(value);
        }
        return !in.failed();
    }
    case JsonReader::Type::array: {
        out = Json::array();
        in.beginArray();
        while (in.nextElement()) {
            Json value;
            if (!readTree(in, value))
                return false;
            out.push_back(std::move(value));
        }
        return !in.failed();
    }
    case JsonReader::Type::string: {
        std::string text;
        if (!in.readString(text))
            return false;
        out = text;
        return true;
    }
    case JsonReader::Type::number: {
        JsonReader::Number number;
        if (!in.readNumber(number))
            return false;
        if (number.kind == JsonReader::Number::Kind::integer)
            out = number.integer;
        else if (number.kind == JsonReader::Number::Kind::unsignedInteger)
            out = number.unsignedInteger;
        else
            out = number.floating;
        return true;
    }
    case JsonReader::Type::boolean: {
        bool value = false;
        if (!in.readBoolean(value))
            return false;
        out = value;
        return true;
    }
    case JsonReader::Type::null:
        out = nullptr;
        return in.readNull();
    case JsonReader::Type::invalid:
        break;
    }
    in.skipValue();
    return false;
}

std::optional<Json> readWithReader(std::string_view text) {
    JsonReader in(text, 1000);
    Json out;
    if (!readTree(in, out) || !in.finish())
        return std::nullopt;
    return out;
}

std::optional<Json> readWithNlohmann(std::string_view text) {
    Json out = Json::parse(text.begin(), text.end(), nullptr, false);
    if (out.is_discarded())
        return std::nullopt;
    return out;
}

// Exact comparison, number kinds and -0.0 included.
bool identical(const Json& a, const Json& b) {
    if (a.type() != b.type())
        return false;
    if (a.is_number_float())
        return std::signbit(a.get<double>()) == std::signbit(b.get<double>()) && a == b;
    if (a.is_object() || a.is_array()) {
        if (a.size() != b.size())
            return false;
        auto i = a.begin();
        auto j = b.begin();
        for (; i != a.end(); ++i, ++j) {
            if ((a.is_object() && i.key() != j.key()) || !identical(*i, *j))
                return false;
        }
        return true;
    }
    return a == b;
}

void expectSameAsNlohmann(const std::string& text) {
    const auto mine = readWithReader(text);
    // nlohmann takes a NUL byte for the end of the input and ignores whatever follows; the reader refuses
    // every text with a NUL outside a string escape, as RFC 8259 does.
    if (text.find('\0') != std::string::npos) {
        EXPECT_FALSE(mine.has_value()) << testing::PrintToString(text);
        return;
    }
    const auto theirs = readWithNlohmann(text);
    ASSERT_EQ(mine.has_value(), theirs.has_value()) << testing::PrintToString(text);
    if (mine) {
        EXPECT_TRUE(identical(*mine, *theirs)) << testing::PrintToString(text) << " read as " << mine->dump();
    }
}

TEST(JsonReader, AgreesWithNlohmannOnChosenTexts) {
    const std::vector<std::string> texts = {
        "",
        " ",
        "{}",
        "[]",
        " { } ",
        "[1,2]",
        "[1,]",
        "[,1]",
        "[1 2]",
        "{\"a\":1,}",
        "{,}",
        "{\"a\"}",
        "{\"a\":}",
        "{\"a\" : 1 , \"b\" : [ ] }",
        "{1:2}",
        "\"x\"",
        "\"x",
        "x",
        "true",
        "tru",
        "truex",
        "false",
        "null",
        "nul",
        "0",
        "-0",
        "-",
        "01",
        "1.",
        ".5",
        "+1",
        "1e",
        "1e+",
        "1E5",
        "1e-5",
        "-1.25e+10",
        "0.0000001",
        "9223372036854775807",
        "9223372036854775808",
        "-9223372036854775808",
        "-9223372036854775809",
        "18446744073709551615",
        "18446744073709551616",
        "123456789012345678901234567890",
        "1e308",
        "1.8e308",
        "1e400",
        "-1e400",
        "1e-400",
        "-1e-400",
        "4.9e-324",
        "2e-324",
        "0e999999999999999999999",
        "[1e400]",
        "{\"ignored\":1e999}",
        "1" + std::string(400, '0'),
        "0." + std::string(400, '0') + "1",
        "\"\\u0000\"",
        "\"\\u00e9\"",
        "\"\\uD83D\\uDE00\"",
        "\"\\uD83D\"",
        "\"\\uDE00\"",
        "\"\\uD83Dx\"",
        "\"\\uD83D\\u0041\"",
        "\"\\uZZZZ\"",
        "\"\\u12\"",
        "\"\\x\"",
        "\"\\/\\b\\f\\n\\r\\t\\\"\\\\\"",
        "\"\t\"",
        "\"\x7F\"",
        "\"é\"",
        "\"\xC3\"",
        "\"\xC0\x80\"",
        "\"\xED\xA0\x80\"",
        "\"\xF4\x90\x80\x80\"",
        "\"\xF0\x9F\x98\x80\"",
        "\"\xE0\x80\xAF\"",
        "\"\xFF\"",
        "\xEF\xBB\xBF{}",
        "\xEF\xBB{}",
        "\xEF\xBB\xBF",
        "{} {}",
        "{}x",
        "[]\n\t\r ",
        "\f[]",
        std::string("[\"a\0\"]", 6),
        std::string("[1]\0", 4),
        std::string("[1\0]", 4),
        std::string("{}\0xyz", 6),
        "{\"a\":1,\"a\":2}",
        "[[[[[]]]]]",
        "{\"a\":{\"b\":{\"c\":[true,false,null]}}}",
        "[-]",
        "[--1]",
        "[1.5e3.2]",
        "[0x10]",
        "[Infinity]",
        "[NaN]",
        "/* c */ []",
        "[1]//",
    };
    for (const std::string& text : texts)
        expectSameAsNlohmann(text);
}

// Random texts from a JSON-like grammar, with some deliberate damage.
class TextGenerator {
public:
    explicit TextGenerator(unsigned seed) : random_(seed) {}

    std::string next() {
        std::string out;
        value(out, 0);
        if (chance(0.3))
            damage(out);
        return out;
    }

private:
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    void space(std::string& out) {
        static const char* spaces[] = {"", "", "", " ", "\n", "\t", "\r\n  "};
        out += spaces[pick(7)];
    }

    void string(std::string& out) {
        static const char* pieces[] = {"a",
                                       "Z",
                                       " ",
                                       "é",
                                       "\\n",
                                       "\\\"",
                                       "\\\\",
                                       "\\/",
                                       "\\u00e9",
                                       "\\u0000",
                                       "\\uD83D\\uDE00",
                                       "\\uD83D",
                                       "\\uDE00",
                                       "\\x",
                                       "\t",
                                       "\xFF",
                                       "\xC3",
                                       "😀",
                                       "\x7F",
                                       "\\u12G4",
                                       "…"};
        out += '"';
        for (int n = pick(5); n > 0; --n)
            out += pieces[pick(sizeof pieces / sizeof *pieces)];
        out += '"';
    }

    void number(std::string& out) {
        static const char* numbers[] = {"0",
                                        "-0",
                                        "7",
                                        "-12",
                                        "3.25",
                                        "1e5",
                                        "-2.5E-3",
                                        "1e400",
                                        "1e-400",
                                        "18446744073709551616",
                                        "-9223372036854775809",
                                        "9223372036854775807",
                                        "01",
                                        "1.",
                                        ".5",
                                        "-",
                                        "1e",
                                        "+1",
                                        "0.1e+1",
                                        "123456789.123456789"};
        out += numbers[pick(sizeof numbers / sizeof *numbers)];
    }

    void value(std::string& out, int depth) {
        space(out);
        switch (depth > 4 ? pick(4) : pick(6)) {
        case 0:
            string(out);
            break;
        case 1:
            number(out);
            break;
        case 2: {
            static const char* literals[] = {"true", "false", "null", "tru", "nulll"};
            out += literals[pick(5)];
            break;
        }
        case 3:
            out += chance(0.5) ? "[]" : "{}";
            break;
        case 4: {
            out += '[';
            for (int n = pick(4), i = 0; i < n; ++i) {
                if (i > 0)
                    out += ',';
                value(out, depth + 1);
            }
            out += ']';
            break;
        }
        default: {
            out += '{';
            for (int n = pick(4), i = 0; i < n; ++i) {
                if (i > 0)
                    out += ',';
                space(out);
                string(out);
                space(out);
                out += ':';
                value(out, depth + 1);
            }
            out += '}';
            break;
        }
        }
        space(out);
    }

    void damage(std::string& out) {
        static const char* inserts[] = {",", ":", "[", "]", "{", "}", "\"", "\\", "0", "-", "e", " ", "\x01"};
        if (out.empty())
            return;
        const auto at = static_cast<std::size_t>(pick(static_cast<int>(out.size())));
        switch (pick(3)) {
        case 0:
            out.erase(at, 1);
            break;
        case 1:
            out.insert(at, inserts[pick(sizeof inserts / sizeof *inserts)]);
            break;
        default:
            out.resize(at);
            break;
        }
    }

    std::mt19937 random_;
};

TEST(JsonReader, AgreesWithNlohmannOnGeneratedTexts) {
    TextGenerator generator(1234);
    int accepted = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string text = generator.next();
        expectSameAsNlohmann(text);
        if (HasFatalFailure())
            return;
        accepted += readWithNlohmann(text).has_value() ? 1 : 0;
    }
    EXPECT_GT(accepted, 2000); // the generator reaches both sides
    EXPECT_LT(accepted, 18000);
}

TEST(JsonReader, RefusesNestingBeyondItsLimit) {
    const std::string deep = std::string(65, '[') + std::string(65, ']');
    JsonReader tooDeep(deep, 64);
    EXPECT_FALSE(tooDeep.skipValue() && tooDeep.finish());
    const std::string fine = std::string(64, '[') + std::string(64, ']');
    JsonReader deepEnough(fine, 64);
    EXPECT_TRUE(deepEnough.skipValue() && deepEnough.finish());
    const std::string huge(1 << 20, '[');
    JsonReader hostile(huge, 64);
    EXPECT_FALSE(hostile.skipValue());
}

TEST(JsonWriter, WritesWhatNlohmannDumps) {
    const std::vector<std::string> strings = {"",
                                              "plain",
                                              "é ü ß",
                                              "😀",
                                              "quote \" backslash \\ slash /",
                                              "\b\f\n\r\t",
                                              std::string("\0\x01\x1F\x7F", 4),
                                              "\xFF",
                                              "a\xC3",
                                              "\xED\xA0\x80",
                                              "\xF4\x90\x80\x80",
                                              "ok \xE2\x80",
                                              "\xC0\x80"};
    for (const std::string& s : strings) {
        JsonWriter out;
        out.beginArray();
        out.string(s);
        out.key(s);
        out.integer(-42);
        out.endArray();
        Json expected = Json::array();
        expected.push_back(s);
        // key() writes a string and a colon; compare the string part on its own.
        const std::string text = out.take();
        const std::string dumped = Json(s).dump(-1, ' ', false, Json::error_handler_t::replace);
        EXPECT_EQ(text, "[" + dumped + "," + dumped + ":-42]") << testing::PrintToString(s);
    }
    for (double d : {0.0, -0.0, 1.0, 0.1, 1e300, -1e-300, 736000000.25, 1e16, 123456789012345678.0, 5e-324}) {
        JsonWriter out;
        out.number(d);
        EXPECT_EQ(out.take(), Json(d).dump()) << d;
    }
    for (std::int64_t i : {std::int64_t{0}, std::int64_t{-1}, std::numeric_limits<std::int64_t>::min(),
                           std::numeric_limits<std::int64_t>::max()}) {
        JsonWriter out;
        out.integer(i);
        EXPECT_EQ(out.take(), Json(i).dump());
    }
    JsonWriter nested;
    nested.beginObject();
    nested.key("a");
    nested.beginArray();
    nested.boolean(true);
    nested.beginObject();
    nested.endObject();
    nested.beginArray();
    nested.endArray();
    nested.boolean(false);
    nested.endArray();
    nested.key("b");
    nested.integer(1);
    nested.endObject();
    EXPECT_EQ(nested.take(), R"({"a":[true,{},[],false],"b":1})");
}

} // namespace
} // namespace pellam
