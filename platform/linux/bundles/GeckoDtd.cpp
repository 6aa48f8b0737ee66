#include "GeckoDtd.h"

namespace pellam::platform {

namespace {

// A reference in an entity's value: &#38; &#x26; (a character) or &name; (an entity).
struct DtdReference {
    std::size_t length = 0; // of the whole reference, & and ; included
    std::string_view name;
    char32_t character = 0;

    static bool isNameStart(char c) {
        // Bytes of multi-byte UTF-8 sequences stand for the letters of other scripts that XML allows.
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' ||
               static_cast<unsigned char>(c) >= 0x80;
    }
    static bool isNameChar(char c) {
        return isNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
    }
    static bool isXmlCharacter(char32_t c) {
        return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
               (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
    }

    // The reference that starts at text[at], an '&'; absent when it is not a well-formed one.
    static std::optional<DtdReference> at(std::string_view text, std::size_t at) {
        std::size_t end = at + 1;
        DtdReference reference;
        if (end < text.size() && text[end] == '#') {
            const bool hex = end + 1 < text.size() && text[end + 1] == 'x';
            end += hex ? 2 : 1;
            const std::size_t digits = end;
            char32_t code = 0;
            for (; end < text.size() && text[end] != ';'; ++end) {
                const char c = text[end];
                int digit = -1;
                if (c >= '0' && c <= '9') {
                    digit = c - '0';
                } else if (hex && c >= 'a' && c <= 'f') {
                    digit = c - 'a' + 10;
                } else if (hex && c >= 'A' && c <= 'F') {
                    digit = c - 'A' + 10;
                }
                if (digit < 0) {
                    return std::nullopt;
                }
                code = code * (hex ? 16 : 10) + static_cast<char32_t>(digit);
                if (code > 0x10FFFF) {
                    return std::nullopt;
                }
            }
            if (end == digits || end == text.size() || !isXmlCharacter(code)) {
                return std::nullopt;
            }
            reference.character = code;
        } else {
            if (end == text.size() || !isNameStart(text[end])) {
                return std::nullopt;
            }
            while (end < text.size() && isNameChar(text[end])) {
                ++end;
            }
            if (end == text.size() || text[end] != ';') {
                return std::nullopt;
            }
            reference.name = text.substr(at + 1, end - at - 1);
        }
        reference.length = end + 1 - at;
        return reference;
    }

    // The character of one of XML's own entities (&amp;), 0 for any other name.
    static char predefined(std::string_view name) {
        if (name == "amp") {
            return '&';
        }
        if (name == "lt") {
            return '<';
        }
        if (name == "gt") {
            return '>';
        }
        if (name == "quot") {
            return '"';
        }
        if (name == "apos") {
            return '\'';
        }
        return 0;
    }

    static void appendUtf8(std::string& out, char32_t c) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
};

// Reads the declarations of an external DTD one after another, by XML's grammar for them.
class DtdScanner {
public:
    explicit DtdScanner(std::string_view text) : text_(text) {}

    // Calls declare(name, value) for each general entity with a value, in order; false at the first
    // thing that is not well-formed.
    template <class Declare> bool read(Declare&& declare) {
        consume("\xEF\xBB\xBF");
        while (true) {
            skipBlanks();
            if (at_ == text_.size()) {
                return true;
            }
            bool read = false;
            if (consume("<!--")) {
                read = skipPast("-->");
            } else if (consume("<?")) { // the text declaration, <?xml encoding="UTF-8"?>
                read = skipPast("?>");
            } else if (consume("<!ENTITY")) {
                read = entity(declare);
            } else if (consume("<!ELEMENT") || consume("<!ATTLIST") || consume("<!NOTATION")) {
                read = skipDeclaration();
            } else if (consume("%")) { // a parameter entity's text would go here; it is not read
                read = name() && consume(";");
            }
            if (!read) {
                return false;
            }
        }
    }

private:
    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    void skipBlanks() {
        while (at_ < text_.size() && isBlank(text_[at_])) {
            ++at_;
        }
    }
    bool skipRequiredBlanks() {
        const std::size_t start = at_;
        skipBlanks();
        return at_ > start;
    }
    bool consume(std::string_view word) {
        if (text_.substr(at_).starts_with(word)) {
            at_ += word.size();
            return true;
        }
        return false;
    }
    bool skipPast(std::string_view end) {
        const auto found = text_.find(end, at_);
        if (found == std::string_view::npos) {
            return false;
        }
        at_ = found + end.size();
        return true;
    }
    std::optional<std::string_view> name() {
        const std::size_t start = at_;
        if (at_ == text_.size() || !DtdReference::isNameStart(text_[at_])) {
            return std::nullopt;
        }
        while (at_ < text_.size() && DtdReference::isNameChar(text_[at_])) {
            ++at_;
        }
        return text_.substr(start, at_ - start);
    }
    // A quoted literal's text, without its quotes.
    std::optional<std::string_view> literal() {
        if (at_ == text_.size() || (text_[at_] != '"' && text_[at_] != '\'')) {
            return std::nullopt;
        }
        const auto close = text_.find(text_[at_], at_ + 1);
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        const auto text = text_.substr(at_ + 1, close - at_ - 1);
        at_ = close + 1;
        return text;
    }
    // An element, attribute list or notation declaration, to its '>' (quoted ones don't count).
    bool skipDeclaration() {
        while (at_ < text_.size()) {
            if (text_[at_] == '>') {
                ++at_;
                return true;
            }
            if (text_[at_] == '"' || text_[at_] == '\'') {
                if (!literal()) {
                    return false;
                }
            } else {
                ++at_;
            }
        }
        return false;
    }
    static bool wellFormedValue(std::string_view value) {
        for (auto amp = value.find('&'); amp != std::string_view::npos; amp = value.find('&', amp + 1)) {
            if (!DtdReference::at(value, amp)) {
                return false;
            }
        }
        return true;
    }
    // The rest of <!ENTITY [%] name ("value" | SYSTEM "uri" | PUBLIC "id" "uri" [NDATA name])>.
    template <class Declare> bool entity(Declare& declare) {
        if (!skipRequiredBlanks()) {
            return false;
        }
        const bool parameter = consume("%");
        if (parameter && !skipRequiredBlanks()) {
            return false;
        }
        const auto entityName = name();
        if (!entityName || !skipRequiredBlanks()) {
            return false;
        }
        std::optional<std::string_view> value;
        if (at_ < text_.size() && (text_[at_] == '"' || text_[at_] == '\'')) {
            value = literal();
            if (!value || !wellFormedValue(*value)) {
                return false;
            }
        } else if (consume("SYSTEM")) {
            if (!skipRequiredBlanks() || !literal()) {
                return false;
            }
        } else if (consume("PUBLIC")) {
            if (!skipRequiredBlanks() || !literal() || !skipRequiredBlanks() || !literal()) {
                return false;
            }
        } else {
            return false;
        }
        skipBlanks();
        if (!value && !parameter && consume("NDATA") && (!skipRequiredBlanks() || !name())) {
            return false;
        }
        skipBlanks();
        if (!consume(">")) {
            return false;
        }
        if (value && !parameter) {
            declare(*entityName, *value);
        }
        return true;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

} // namespace

std::optional<GeckoDtd> GeckoDtd::parse(std::string_view text) {
    if (text.size() > largestDtd) {
        return std::nullopt;
    }
    GeckoDtd dtd;
    const auto declare = [&dtd](std::string_view name, std::string_view value) {
        if (name.size() > longestName ||
            (dtd.entities_.size() >= mostEntities && !dtd.entities_.contains(name))) {
            return;
        }
        dtd.entities_.try_emplace(std::string(name), value.size() > longestValue
                                                         ? std::nullopt
                                                         : std::optional<std::string>(value));
    };
    if (!DtdScanner(text).read(declare)) {
        return std::nullopt;
    }
    return dtd;
}

void GeckoDtd::merge(const GeckoDtd& later) {
    for (const auto& [name, value] : later.entities_) {
        if (entities_.size() >= mostEntities) {
            return;
        }
        entities_.try_emplace(name, value);
    }
}

std::optional<std::string> GeckoDtd::value(std::string_view name) const {
    const auto found = entities_.find(name);
    if (found == entities_.end() || !found->second) {
        return std::nullopt;
    }
    std::string text;
    // Appends a value as the attribute shows it; entities inside it only when `nested` is allowed.
    const auto append = [this, &text](const auto& self, std::string_view raw, bool nested) -> bool {
        for (std::size_t i = 0; i < raw.size(); ++i) {
            const char c = raw[i];
            const auto reference = c == '&' ? DtdReference::at(raw, i) : std::nullopt;
            if (reference && !reference->name.empty()) {
                const auto inner = nested ? entities_.find(reference->name) : entities_.end();
                if (const char predefined = DtdReference::predefined(reference->name)) {
                    text.push_back(predefined);
                } else if (inner != entities_.end()) {
                    if (!inner->second || !self(self, *inner->second, false)) {
                        return false;
                    }
                } else {
                    text.append(raw.substr(i, reference->length));
                }
                i += reference->length - 1;
            } else if (reference) {
                DtdReference::appendUtf8(text, reference->character);
                i += reference->length - 1;
            } else if (c == '\r' || c == '\n' || c == '\t') {
                // XML reads a line break (\r\n, \r or \n) as one \n, and an attribute reads it as a space.
                if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') {
                    ++i;
                }
                text.push_back(' ');
            } else {
                text.push_back(c);
            }
            if (text.size() > longestValue) {
                return false;
            }
        }
        return true;
    };
    if (!append(append, *found->second, true)) {
        return std::nullopt;
    }
    return text;
}

} // namespace pellam::platform
