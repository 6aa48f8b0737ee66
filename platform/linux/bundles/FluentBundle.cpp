#include "FluentBundle.h"

#include "Utf8.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace pellam::platform {

namespace fluent {

struct Expression;

// A piece of a pattern: text, or a placeable when `placeable` is set.
struct Element {
    std::string text;
    std::unique_ptr<Expression> placeable;
};
using Pattern = std::vector<Element>;

struct Variant {
    std::string key;
    bool numeric = false;
    Pattern value;
};

struct Argument {
    std::string name; // empty for a positional one
    std::unique_ptr<Expression> value;
};

struct Expression {
    enum class Kind { String, Number, Variable, Message, Term, Function, Select, Placeable };
    Kind kind = Kind::String;
    std::string name; // a literal's value, or the identifier referred to
    std::string attribute;
    std::vector<Argument> arguments;
    std::unique_ptr<Expression> inner; // a select expression's selector, a nested placeable's expression
    std::vector<Variant> variants;
    std::size_t defaultVariant = 0;
};

struct Entry {
    std::optional<Pattern> value;
    std::vector<std::pair<std::string, Pattern>> attributes; // the first of a name counts
};

// Inside a namespace of their own: unity builds put other files' helpers beside these.
namespace {

// Message files run to some hundred KB with a few thousand parts (entries, attributes, variants, lines,
// placeables); a bundle holds a few of them.
constexpr std::size_t largestFile = 4u << 20;
constexpr std::size_t mostParts = 1u << 17;
constexpr std::size_t mostEntries = 1u << 16;
// Expressions within expressions in one entry (a select inside a variant inside a select is three).
constexpr int deepestNesting = 32;
// Per format(): placeables expanded (as Fluent's own runtimes allow), patterns and expressions entered
// at once, and the length of any text made.
constexpr int mostPlaceables = 100;
constexpr int deepestResolution = 64;
constexpr std::size_t longestText = 4096;

bool isIdStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isIdChar(char c) {
    return isIdStart(c) || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isFunctionName(std::string_view name) {
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || isDigit(c) || c == '_' || c == '-'; });
}

void appendUtf8(std::string& out, std::uint32_t code) {
    // A lone surrogate or a value past Unicode would make invalid UTF-8.
    if ((code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff) {
        code = 0xfffd;
    }
    Utf8::append(out, static_cast<char32_t>(code));
}

// One entry at a time of Fluent's syntax, as its reference parser reads it. A failure marks the entry
// as junk; the caller then skips to the next line that can start an entry.
class Parser {
public:
    struct Parsed {
        std::string id; // a term's without its "-"
        bool term = false;
        std::shared_ptr<Entry> entry; // none for a comment
    };

    explicit Parser(std::string_view text) : s_(text) {}

    bool atEnd() const { return pos_ >= s_.size(); }

    // The next entry, or nothing when it does not parse.
    std::optional<Parsed> entry() {
        ok_ = true;
        nesting_ = 0;
        Parsed parsed;
        if (is('#')) {
            comment();
        } else if (is('-')) {
            ++pos_;
            parsed.term = true;
            parsed.entry = message(parsed.id, true);
        } else if (isIdStart(current())) {
            parsed.entry = message(parsed.id, false);
        } else {
            fail();
        }
        if (ok_ && !atEnd()) {
            expect('\n');
        }
        if (!ok_) {
            return std::nullopt;
        }
        return parsed;
    }

    // After a failure: on to the next line that starts with what an entry starts with, from the last line
    // the failed entry reached (it may have run over lines that look like entries, inside a placeable).
    void skipJunk(std::size_t entryStart) {
        if (pos_ > 0) {
            if (const auto newline = s_.rfind('\n', pos_ - 1);
                newline != std::string_view::npos && newline > entryStart) {
                pos_ = newline;
            }
        }
        while (true) {
            const auto newline = s_.find('\n', pos_);
            if (newline == std::string_view::npos) {
                pos_ = s_.size();
                return;
            }
            pos_ = newline + 1;
            if (is('-') || is('#') || isIdStart(current())) {
                return;
            }
        }
    }

    void skipBlankBlock() { pos_ = blankBlockEnd(pos_).first; }

    std::size_t position() const { return pos_; }

private:
    char current() const { return atEnd() ? '\n' : s_[pos_]; }
    bool is(char c) const { return pos_ < s_.size() && s_[pos_] == c; }
    bool isAt(std::size_t at, char c) const { return at < s_.size() && s_[at] == c; }

    void fail() { ok_ = false; }

    // Each part the file's entries are made of; past the bound, what needs more is junk.
    bool spend() {
        if (++parts_ > mostParts) {
            fail();
        }
        return ok_;
    }

    void expect(char c) {
        if (is(c)) {
            ++pos_;
        } else {
            fail();
        }
    }

    std::size_t spacesFrom(std::size_t at) const {
        while (at < s_.size() && s_[at] == ' ') {
            ++at;
        }
        return at;
    }
    void skipBlankInline() { pos_ = spacesFrom(pos_); }
    void skipBlank() {
        while (is(' ') || is('\n')) {
            ++pos_;
        }
    }

    // From a line end (or a line's start): past the blank lines, to the start of the first line with
    // something on it (or the end), and how many line ends that crossed.
    std::pair<std::size_t, std::size_t> blankBlockEnd(std::size_t at) const {
        std::size_t lineEnds = 0;
        while (true) {
            const auto lineStart = at;
            at = spacesFrom(at);
            if (isAt(at, '\n')) {
                ++at;
                ++lineEnds;
                continue;
            }
            return {at >= s_.size() ? at : lineStart, lineEnds};
        }
    }

    // Whether the line starting here goes on a pattern: indented and not starting with a character that
    // starts an attribute, a variant or the end of a placeable; a placeable needs no indent.
    bool continuesPattern(std::size_t lineStart) const {
        const auto first = spacesFrom(lineStart);
        if (first >= s_.size()) {
            return false;
        }
        const char c = s_[first];
        if (c == '{') {
            return true;
        }
        return first > lineStart && c != '}' && c != '.' && c != '[' && c != '*';
    }

    void comment() {
        std::size_t level = 0;
        while (is('#') && level < 3) {
            ++pos_;
            ++level;
        }
        if (atEnd() || is('\n')) {
            return;
        }
        expect(' ');
        const auto end = s_.find('\n', pos_);
        pos_ = end == std::string_view::npos ? s_.size() : end;
    }

    std::string identifier() {
        if (!isIdStart(current())) {
            fail();
            return {};
        }
        const auto start = pos_;
        while (pos_ < s_.size() && isIdChar(s_[pos_])) {
            ++pos_;
        }
        return std::string(s_.substr(start, pos_ - start));
    }

    // A message or (after its "-") a term: a value, attributes, or (a message only) attributes alone.
    std::shared_ptr<Entry> message(std::string& id, bool term) {
        id = identifier();
        skipBlankInline();
        expect('=');
        if (!ok_ || !spend()) {
            return nullptr;
        }
        auto entry = std::make_shared<Entry>();
        entry->value = maybePattern();
        if (!ok_ || (term && !entry->value)) {
            fail();
            return nullptr;
        }
        while (ok_) {
            const auto next = spacesFrom(blankBlockEnd(pos_).first);
            if (!isAt(next, '.')) {
                break;
            }
            pos_ = next + 1;
            if (!spend()) {
                break;
            }
            auto name = identifier();
            skipBlankInline();
            expect('=');
            auto value = ok_ ? maybePattern() : std::nullopt;
            if (!value) {
                fail();
                break;
            }
            entry->attributes.emplace_back(std::move(name), std::move(*value));
        }
        if (!ok_ || (!entry->value && entry->attributes.empty())) {
            fail();
            return nullptr;
        }
        return entry;
    }

    // A pattern on the rest of this line, or starting on one of the next lines; none when neither has one.
    std::optional<Pattern> maybePattern() {
        const auto inlineStart = spacesFrom(pos_);
        if (inlineStart < s_.size() && s_[inlineStart] != '\n') {
            pos_ = inlineStart;
            return pattern(false);
        }
        const auto [lineStart, lineEnds] = blankBlockEnd(inlineStart);
        if (lineEnds == 0 || !continuesPattern(lineStart)) {
            return std::nullopt;
        }
        pos_ = lineStart;
        return pattern(true);
    }

    // Text and placeables over as many lines as go on; the indent common to the lines is removed, as are
    // the blanks that end the pattern.
    Pattern pattern(bool block) {
        struct Piece {
            std::string text;
            std::size_t indent = 0; // the spaces ending `text` when it is a line's start
            bool isIndent = false;
            std::unique_ptr<Expression> placeable;
        };
        std::vector<Piece> pieces;
        auto common = std::numeric_limits<std::size_t>::max();
        if (block) {
            const auto start = pos_;
            skipBlankInline();
            common = pos_ - start;
            pieces.push_back({std::string(common, ' '), common, true, nullptr});
        }
        while (ok_ && !atEnd()) {
            const char c = s_[pos_];
            if (c == '\n') {
                const auto [lineStart, lineEnds] = blankBlockEnd(pos_);
                if (!continuesPattern(lineStart) || !spend()) {
                    break;
                }
                pos_ = lineStart;
                skipBlankInline();
                const auto indent = pos_ - lineStart;
                common = std::min(common, indent);
                pieces.push_back(
                    {std::string(lineEnds, '\n') + std::string(indent, ' '), indent, true, nullptr});
            } else if (c == '}') {
                fail();
            } else if (c == '{') {
                auto expression = placeable();
                pieces.push_back({{}, 0, false, std::move(expression)});
            } else if (spend()) {
                const auto end = s_.find_first_of("{}\n", pos_);
                const auto stop = end == std::string_view::npos ? s_.size() : end;
                pieces.push_back({std::string(s_.substr(pos_, stop - pos_)), 0, false, nullptr});
                pos_ = stop;
            }
        }
        if (!ok_) {
            return {};
        }
        Pattern elements;
        for (auto& piece : pieces) {
            if (piece.placeable) {
                elements.push_back({{}, std::move(piece.placeable)});
                continue;
            }
            if (piece.isIndent) {
                piece.text.resize(piece.text.size() - std::min(common, piece.indent));
            }
            if (piece.text.empty()) {
                continue;
            }
            if (!elements.empty() && !elements.back().placeable) {
                elements.back().text += piece.text;
            } else {
                elements.push_back({std::move(piece.text), nullptr});
            }
        }
        if (!elements.empty() && !elements.back().placeable) {
            auto& last = elements.back().text;
            last.erase(last.find_last_not_of(" \n\r") + 1);
            if (last.empty()) {
                elements.pop_back();
            }
        }
        return elements;
    }

    std::unique_ptr<Expression> placeable() {
        expect('{');
        skipBlank();
        auto expression = ok_ ? this->expression() : nullptr;
        skipBlank();
        expect('}');
        return ok_ ? std::move(expression) : nullptr;
    }

    // An inline expression, or a select expression over one.
    std::unique_ptr<Expression> expression() {
        auto selector = inlineExpression();
        if (!ok_) {
            return nullptr;
        }
        skipBlank();
        const bool select = is('-') && isAt(pos_ + 1, '>');
        using Kind = Expression::Kind;
        if (!select) {
            // A term's attributes are for selecting on, never shown.
            if (selector->kind == Kind::Term && !selector->attribute.empty()) {
                fail();
            }
            return selector;
        }
        // Messages, a term's value and placeables cannot be selected on.
        if (selector->kind == Kind::Message || selector->kind == Kind::Placeable ||
            (selector->kind == Kind::Term && selector->attribute.empty())) {
            fail();
            return nullptr;
        }
        pos_ += 2;
        skipBlankInline();
        if (!is('\n')) {
            fail();
            return nullptr;
        }
        auto expression = std::make_unique<Expression>();
        expression->kind = Kind::Select;
        expression->inner = std::move(selector);
        bool hasDefault = false;
        skipBlank();
        while (ok_ && (is('[') || (is('*') && isAt(pos_ + 1, '['))) && !isAt(pos_ + (is('*') ? 2 : 1), '[')) {
            if (!spend()) {
                break;
            }
            Variant variant;
            if (is('*')) {
                if (hasDefault) {
                    fail();
                    break;
                }
                hasDefault = true;
                expression->defaultVariant = expression->variants.size();
                ++pos_;
            }
            expect('[');
            skipBlank();
            if (is('-') || isDigit(current())) {
                variant.key = number();
                variant.numeric = true;
            } else {
                variant.key = identifier();
            }
            skipBlank();
            expect(']');
            auto value = ok_ ? maybePattern() : std::nullopt;
            if (!value) {
                fail();
                break;
            }
            variant.value = std::move(*value);
            expression->variants.push_back(std::move(variant));
            if (!atEnd()) {
                expect('\n');
            }
            skipBlank();
        }
        if (!ok_ || !hasDefault) {
            fail();
            return nullptr;
        }
        return expression;
    }

    std::unique_ptr<Expression> inlineExpression() {
        using Kind = Expression::Kind;
        if (++nesting_ > deepestNesting) {
            fail();
        }
        if (!spend()) {
            return nullptr;
        }
        auto expression = std::make_unique<Expression>();
        if (is('{')) {
            expression->kind = Kind::Placeable;
            expression->inner = placeable();
        } else if (isDigit(current()) || (is('-') && pos_ + 1 < s_.size() && isDigit(s_[pos_ + 1]))) {
            expression->kind = Kind::Number;
            expression->name = number();
        } else if (is('"')) {
            expression->kind = Kind::String;
            expression->name = string();
        } else if (is('$')) {
            ++pos_;
            expression->kind = Kind::Variable;
            expression->name = identifier();
        } else if (is('-')) {
            ++pos_;
            expression->kind = Kind::Term;
            expression->name = identifier();
            if (ok_ && is('.')) {
                ++pos_;
                expression->attribute = identifier();
            }
            if (ok_ && callFollows()) {
                expression->arguments = callArguments();
            }
        } else if (isIdStart(current())) {
            expression->name = identifier();
            if (callFollows()) {
                if (!isFunctionName(expression->name)) {
                    fail();
                }
                expression->kind = Kind::Function;
                expression->arguments = callArguments();
            } else {
                expression->kind = Kind::Message;
                if (is('.')) {
                    ++pos_;
                    expression->attribute = identifier();
                }
            }
        } else {
            fail();
        }
        --nesting_;
        return ok_ ? std::move(expression) : nullptr;
    }

    bool callFollows() {
        auto at = pos_;
        while (isAt(at, ' ') || isAt(at, '\n')) {
            ++at;
        }
        if (!isAt(at, '(')) {
            return false;
        }
        pos_ = at;
        return true;
    }

    std::vector<Argument> callArguments() {
        std::vector<Argument> arguments;
        expect('(');
        skipBlank();
        bool named = false;
        while (ok_ && !is(')')) {
            Argument argument;
            argument.value = inlineExpression();
            if (!ok_) {
                break;
            }
            skipBlank();
            if (is(':')) {
                // name: literal, each name once.
                const auto& name = argument.value->name;
                if (argument.value->kind != Expression::Kind::Message || !argument.value->attribute.empty() ||
                    std::any_of(arguments.begin(), arguments.end(),
                                [&name](const Argument& a) { return a.name == name; })) {
                    fail();
                    break;
                }
                ++pos_;
                skipBlank();
                argument.name = name;
                argument.value = std::make_unique<Expression>();
                if (is('"')) {
                    argument.value->name = string();
                } else {
                    argument.value->kind = Expression::Kind::Number;
                    argument.value->name = number();
                }
                named = true;
            } else if (named) {
                fail(); // positional after named
                break;
            }
            arguments.push_back(std::move(argument));
            skipBlank();
            if (!is(',')) {
                break;
            }
            ++pos_;
            skipBlank();
        }
        expect(')');
        return arguments;
    }

    std::string number() {
        const auto start = pos_;
        if (is('-')) {
            ++pos_;
        }
        const auto digits = [this] {
            const auto from = pos_;
            while (pos_ < s_.size() && isDigit(s_[pos_])) {
                ++pos_;
            }
            if (pos_ == from) {
                fail();
            }
        };
        digits();
        if (ok_ && is('.')) {
            ++pos_;
            digits();
        }
        return std::string(s_.substr(start, pos_ - start));
    }

    std::string string() {
        std::string value;
        expect('"');
        while (ok_) {
            if (atEnd() || is('\n')) {
                fail();
            } else if (is('"')) {
                ++pos_;
                break;
            } else if (is('\\')) {
                ++pos_;
                escape(value);
            } else {
                value += s_[pos_++];
            }
        }
        return value;
    }

    void escape(std::string& value) {
        if (is('\\') || is('"')) {
            value += s_[pos_++];
            return;
        }
        const std::size_t digits = is('u') ? 4 : is('U') ? 6 : 0;
        if (digits == 0 || s_.size() - pos_ - 1 < digits) {
            fail();
            return;
        }
        std::uint32_t code = 0;
        const auto hex = s_.substr(pos_ + 1, digits);
        const auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), code, 16);
        if (error != std::errc() || end != hex.data() + hex.size()) {
            fail();
            return;
        }
        pos_ += 1 + digits;
        appendUtf8(value, code);
    }

    std::string_view s_;
    std::size_t pos_ = 0;
    bool ok_ = true;
    int nesting_ = 0;
    std::size_t parts_ = 0;
};

// What an expression gives: text, a number (as written), or nothing, shown as {fallback}.
struct Value {
    enum class Kind { None, String, Number };
    Kind kind = Kind::None;
    std::string text;
};

using Parameters = std::vector<std::pair<std::string, Value>>;

// One format() call: the bundle's entries and the bounds spent so far.
class Resolver {
public:
    using Entries = std::map<std::string, std::shared_ptr<const Entry>, std::less<>>;

    Resolver(const Entries& messages, const Entries& terms) : messages_(messages), terms_(terms) {}

    bool gaveUp() const { return gaveUp_; }

    Value pattern(const Pattern& pattern, const Parameters* parameters) {
        // A pattern that refers back to itself shows as Fluent shows a cycle.
        if (std::find(active_.begin(), active_.end(), &pattern) != active_.end()) {
            return {Value::Kind::None, "???"};
        }
        if (!enter()) {
            return {};
        }
        active_.push_back(&pattern);
        std::string text;
        for (const auto& element : pattern) {
            if (!element.placeable) {
                text += element.text;
            } else if (++placeables_ > mostPlaceables) {
                gaveUp_ = true;
            } else {
                auto value = expression(*element.placeable, parameters);
                text += value.kind == Value::Kind::None ? "{" + value.text + "}" : value.text;
            }
            if (text.size() > longestText) {
                gaveUp_ = true;
            }
            if (gaveUp_) {
                break;
            }
        }
        active_.pop_back();
        --depth_;
        return {Value::Kind::String, std::move(text)};
    }

private:
    bool enter() {
        if (gaveUp_ || ++depth_ > deepestResolution) {
            gaveUp_ = true;
            return false;
        }
        return true;
    }

    Value expression(const Expression& e, const Parameters* parameters) {
        if (!enter()) {
            return {};
        }
        auto value = evaluate(e, parameters);
        --depth_;
        return value;
    }

    Value evaluate(const Expression& e, const Parameters* parameters) {
        using Kind = Expression::Kind;
        switch (e.kind) {
        case Kind::String:
            return {Value::Kind::String, e.name};
        case Kind::Number:
            return {Value::Kind::Number, e.name};
        case Kind::Variable:
            if (parameters) {
                for (const auto& [name, value] : *parameters) {
                    if (name == e.name) {
                        return value;
                    }
                }
            }
            return {Value::Kind::None, "$" + e.name};
        case Kind::Message:
        case Kind::Term:
            return reference(e);
        case Kind::Function:
            return call(e, parameters);
        case Kind::Select:
            return select(e, parameters);
        case Kind::Placeable:
            return expression(*e.inner, parameters);
        }
        return {};
    }

    Value reference(const Expression& e) {
        const bool term = e.kind == Expression::Kind::Term;
        const auto shown = (term ? "-" : "") + e.name + (e.attribute.empty() ? "" : "." + e.attribute);
        const auto& entries = term ? terms_ : messages_;
        const auto found = entries.find(e.name);
        if (found == entries.end()) {
            return {Value::Kind::None, shown};
        }
        const Pattern* target = nullptr;
        if (e.attribute.empty()) {
            target = found->second->value ? &*found->second->value : nullptr;
        } else {
            for (const auto& [name, value] : found->second->attributes) {
                if (name == e.attribute) {
                    target = &value;
                    break;
                }
            }
        }
        if (!target) {
            return {Value::Kind::None, shown};
        }
        // A term sees only the arguments it is given ("-brand-name(case: "gen")"), never the caller's.
        Parameters given;
        if (term) {
            for (const auto& argument : e.arguments) {
                if (!argument.name.empty()) {
                    given.emplace_back(argument.name, evaluate(*argument.value, nullptr));
                }
            }
        }
        return pattern(*target, term ? &given : nullptr);
    }

    // The functions Gecko gives its texts, as they answer with no arguments from the program.
    Value call(const Expression& e, const Parameters* parameters) {
        if (e.name == "PLATFORM") {
            return {Value::Kind::String, "linux"};
        }
        if (e.name == "NUMBER" || e.name == "DATETIME") {
            if (e.arguments.empty() || !e.arguments.front().name.empty()) {
                return {Value::Kind::None, e.name + "()"};
            }
            auto argument = expression(*e.arguments.front().value, parameters);
            if (argument.kind == Value::Kind::None) {
                return {Value::Kind::None, e.name + "(" + argument.text + ")"};
            }
            if (e.name == "NUMBER" && argument.kind == Value::Kind::Number) {
                return argument;
            }
        }
        return {Value::Kind::None, e.name + "()"};
    }

    Value select(const Expression& e, const Parameters* parameters) {
        const auto selector = expression(*e.inner, parameters);
        const Variant* chosen = &e.variants[e.defaultVariant];
        if (selector.kind != Value::Kind::None) {
            for (const auto& variant : e.variants) {
                if (matches(selector, variant)) {
                    chosen = &variant;
                    break;
                }
            }
        }
        return pattern(chosen->value, parameters);
    }

    // Text matches a key of the same text, a number a key of the same value. Plural categories ("one",
    // "few") would need a language's rules and a number the program has not given: the default stands.
    static bool matches(const Value& selector, const Variant& variant) {
        if (!variant.numeric) {
            return selector.kind == Value::Kind::String && selector.text == variant.key;
        }
        if (selector.kind != Value::Kind::Number) {
            return false;
        }
        const auto parse = [](const std::string& text) {
            double value = 0;
            std::from_chars(text.data(), text.data() + text.size(), value);
            return value;
        };
        return parse(selector.text) == parse(variant.key);
    }

    const Entries& messages_;
    const Entries& terms_;
    std::vector<const Pattern*> active_;
    int placeables_ = 0;
    int depth_ = 0;
    bool gaveUp_ = false;
};

} // namespace
} // namespace fluent

std::optional<FluentBundle::Added> FluentBundle::add(std::string_view ftl) {
    if (ftl.size() > fluent::largestFile) {
        return std::nullopt;
    }
    if (ftl.starts_with("\xef\xbb\xbf")) {
        ftl.remove_prefix(3);
    }
    // Fluent reads CRLF as a line end; a lone CR is text.
    std::string text;
    text.reserve(ftl.size());
    for (std::size_t i = 0; i < ftl.size(); ++i) {
        if (!(ftl[i] == '\r' && i + 1 < ftl.size() && ftl[i + 1] == '\n')) {
            text += ftl[i];
        }
    }
    Added added;
    fluent::Parser parser(text);
    parser.skipBlankBlock();
    while (!parser.atEnd()) {
        const auto start = parser.position();
        if (auto parsed = parser.entry()) {
            if (parsed->entry) {
                auto& entries = parsed->term ? terms_ : messages_;
                if (messages_.size() + terms_.size() >= fluent::mostEntries || entries.contains(parsed->id)) {
                    ++added.skipped;
                } else {
                    entries.emplace(std::move(parsed->id), std::move(parsed->entry));
                    ++added.entries;
                }
            }
        } else {
            ++added.junk;
            parser.skipJunk(start);
        }
        parser.skipBlankBlock();
    }
    return added;
}

std::optional<std::string> FluentBundle::format(std::string_view id, std::string_view attribute,
                                                const std::vector<Argument>& arguments) const {
    const auto found = messages_.find(id);
    if (found == messages_.end()) {
        return std::nullopt;
    }
    if (attribute.starts_with('.')) {
        attribute.remove_prefix(1);
    }
    const fluent::Pattern* pattern = nullptr;
    if (attribute.empty()) {
        pattern = found->second->value ? &*found->second->value : nullptr;
    } else {
        for (const auto& [name, value] : found->second->attributes) {
            if (name == attribute) {
                pattern = &value;
                break;
            }
        }
    }
    if (!pattern) {
        return std::nullopt;
    }
    fluent::Parameters given;
    for (const auto& argument : arguments) {
        given.emplace_back(argument.name, fluent::Value{argument.number ? fluent::Value::Kind::Number
                                                                        : fluent::Value::Kind::String,
                                                        argument.value});
    }
    fluent::Resolver resolver(messages_, terms_);
    auto value = resolver.pattern(*pattern, &given);
    if (resolver.gaveUp()) {
        return std::nullopt;
    }
    return std::move(value.text);
}

} // namespace pellam::platform
