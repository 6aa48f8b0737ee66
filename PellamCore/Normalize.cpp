#include "Normalize.h"

#include <limits>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include "Utf8.h"

// The matching key of a title, in nine steps:
//  1. cut before the first of ⌘ ⌥ ⌃ ⇧ (a shortcut written into the title);
//  2. trim white space;
//  3. cut before the first "(" unless the text starts with it;
//  4. trim white space;
//  5. drop trailing "…", ".", "▸", "▶", "›", ">", ":" one at a time, trimming after each;
//  6. remove format (Cf) and control (Cc) characters;
//  7. lower-case in en_US_POSIX;
//  8. fold diacritics and widths;
//  9. split at white space and join the pieces with one space.
// Steps 1, 3 and 5 compare user-perceived characters: "(" followed by a combining mark is not "(".
// Normalize is called from several threads; the only cached ICU object that is not immutable (the break
// iterator) is one per thread.

namespace pellam {

namespace {

constexpr std::size_t maxICULength = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 4);

// White_Space within ASCII: tab, line feed, vertical tab, form feed, carriage return, space.
bool isAsciiWhite(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The four modifier glyphs that start a shortcut written into a title.
bool isModifierGlyph(UChar c) {
    return c == 0x2318 || c == 0x2325 || c == 0x2303 || c == 0x21E7;
}

// The trailing marks of "more follows" titles.
bool isTrailingMark(UChar c) {
    return c == 0x2026 || c == u'.' || c == 0x25B8 || c == 0x25B6 || c == 0x203A || c == u'>' || c == u':';
}

std::int32_t breakProperty(UChar32 c) {
    return u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK);
}

// One grapheme-cluster iterator per thread: ICU break iterators are not safe to share.
icu::BreakIterator* characterIterator() {
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> created(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(created) : nullptr;
    }();
    return iterator.get();
}

const icu::Normalizer2* normalizer(UNormalization2Mode mode, const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* instance = icu::Normalizer2::getInstance(nullptr, name, mode, status);
    return U_SUCCESS(status) ? instance : nullptr;
}
// ICU's normaliser singletons are immutable and safe to use from any thread.
const icu::Normalizer2* nfd() {
    static const icu::Normalizer2* instance = normalizer(UNORM2_DECOMPOSE, "nfc");
    return instance;
}
const icu::Normalizer2* nfc() {
    static const icu::Normalizer2* instance = normalizer(UNORM2_COMPOSE, "nfc");
    return instance;
}
const icu::Normalizer2* nfkc() {
    static const icu::Normalizer2* instance = normalizer(UNORM2_COMPOSE, "nfkc");
    return instance;
}

bool isWidthVariant(UChar32 c) {
    if (c < 0x3000)
        return false;
    const auto type = u_getIntPropertyValue(c, UCHAR_DECOMPOSITION_TYPE);
    return type == U_DT_WIDE || type == U_DT_NARROW;
}

icu::UnicodeString normalized(const icu::Normalizer2* instance, const icu::UnicodeString& text) {
    if (!instance)
        return text;
    UErrorCode status = U_ZERO_ERROR;
    if (instance->isNormalized(text, status) && U_SUCCESS(status))
        return text;
    status = U_ZERO_ERROR;
    icu::UnicodeString out = instance->normalize(text, status);
    return U_SUCCESS(status) ? out : text;
}

// Width: a character whose decomposition is <wide> or <narrow> (the full-width and half-width
// forms, the ideographic space) is replaced by its one-level mapping (Ｆ becomes F, ｶ becomes カ).
// Only those two decomposition types are applied, so ½, ligatures, superscripts and the like stay as they
// are, unlike a full NFKC. Diacritics: canonical decomposition, removal of every non-spacing mark (Mn),
// then canonical composition (é becomes e, ガ becomes カ, and Hangul syllables come back whole).
icu::UnicodeString folded(const icu::UnicodeString& text) {
    bool widthVariant = false;
    bool maybeMarks = false;
    for (std::int32_t i = 0; i < text.length();) {
        const UChar32 c = text.char32At(i);
        i += U16_LENGTH(c);
        if (c < 0xC0)
            continue; // nothing below U+00C0 decomposes, is a mark or is a width variant
        maybeMarks = true;
        if (isWidthVariant(c))
            widthVariant = true;
    }
    if (!maybeMarks)
        return text;

    icu::UnicodeString narrow;
    if (widthVariant) {
        const icu::Normalizer2* compat = nfkc();
        icu::UnicodeString mapping;
        for (std::int32_t i = 0; i < text.length();) {
            const UChar32 c = text.char32At(i);
            i += U16_LENGTH(c);
            if (compat && isWidthVariant(c) && compat->getRawDecomposition(c, mapping))
                narrow.append(mapping);
            else
                narrow.append(c);
        }
    } else {
        narrow = text;
    }

    const icu::UnicodeString decomposed = normalized(nfd(), narrow);
    icu::UnicodeString bare;
    bool removed = false;
    for (std::int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        i += U16_LENGTH(c);
        if (c >= 0x300 && u_charType(c) == U_NON_SPACING_MARK) {
            removed = true;
            continue;
        }
        bare.append(c);
    }
    return normalized(nfc(), removed ? bare : decomposed);
}

// Lower-casing with the fixed locale en_US_POSIX (root case mapping, never the user's locale).
icu::UnicodeString lowerCased(const icu::UnicodeString& text) {
    icu::UnicodeString out;
    std::int32_t capacity = text.length() + 8;
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        UChar* buffer = out.getBuffer(capacity);
        if (!buffer)
            return text;
        const std::int32_t length =
            u_strToLower(buffer, capacity, text.getBuffer(), text.length(), "en_US_POSIX", &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.releaseBuffer(0);
            capacity = length;
            continue;
        }
        out.releaseBuffer(U_SUCCESS(status) ? length : 0);
        return U_SUCCESS(status) ? out : text;
    }
    return text;
}

} // namespace

namespace detail {

// Whether the unit at i is a user-perceived character of its own within units[begin, end), for the
// characters that steps 1, 3 and 5 look for. Each of them has Grapheme_Cluster_Break=Other, which leaves
// only these rules of UAX #29 able to join it with a neighbour: GB9/GB9a (a following Extend, ZWJ or
// SpacingMark), GB9b (a preceding Prepend) and GB11 (an emoji ZWJ sequence, for "▶", which is
// Extended_Pictographic). Tests hold this against ICU's break iterator.
bool isWholeCharacter(const UChar* units, std::int32_t begin, std::int32_t end, std::int32_t i) {
    if (i + 1 < end) {
        UChar32 next;
        std::int32_t j = i + 1;
        U16_NEXT(units, j, end, next);
        const std::int32_t type = breakProperty(next);
        if (type == U_GCB_EXTEND || type == U_GCB_ZWJ || type == U_GCB_SPACING_MARK)
            return false;
    }
    if (i > begin) {
        UChar32 previous;
        std::int32_t j = i;
        U16_PREV(units, begin, j, previous);
        if (breakProperty(previous) == U_GCB_PREPEND)
            return false;
        if (previous == 0x200D && u_hasBinaryProperty(units[i], UCHAR_EXTENDED_PICTOGRAPHIC)) {
            while (j > begin) {
                UChar32 c;
                U16_PREV(units, begin, j, c);
                if (breakProperty(c) == U_GCB_EXTEND)
                    continue;
                return !u_hasBinaryProperty(c, UCHAR_EXTENDED_PICTOGRAPHIC);
            }
        }
    }
    return true;
}

// The nine steps on ASCII text. Every ASCII character is a grapheme cluster of its own except carriage
// return + line feed, which is white space and never compared; there are no modifier glyphs, marks or
// width variants; lower-casing is A-Z only; and after the controls are gone, space is the only white space.
// The result is the same as normalizeCommandUnicode's.
std::string normalizeCommandAscii(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    auto trim = [&] {
        while (begin < end && isAsciiWhite(text[begin]))
            ++begin;
        while (end > begin && isAsciiWhite(text[end - 1]))
            --end;
    };
    trim();
    const std::size_t paren = text.substr(0, end).find('(', begin);
    if (paren != std::string_view::npos && paren > begin)
        end = paren;
    trim();
    while (begin < end && (text[end - 1] == '.' || text[end - 1] == '>' || text[end - 1] == ':')) {
        --end;
        trim();
    }

    std::string out;
    out.reserve(end - begin);
    bool space = false;
    for (std::size_t i = begin; i < end; ++i) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            continue;
        if (c == ' ') {
            space = !out.empty();
            continue;
        }
        if (space) {
            out += ' ';
            space = false;
        }
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

std::string normalizeCommandUnicode(std::string_view text) {
    if (text.size() > maxICULength)
        text = text.substr(0, maxICULength);
    const icu::UnicodeString original =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    const UChar* units = original.getBuffer();
    std::int32_t begin = 0;
    std::int32_t end = original.length();
    // Clusters are those of the current text, as each step sees it.
    auto isCluster = [&](std::int32_t i) { return isWholeCharacter(units, begin, end, i); };
    // White space is all in the BMP; a surrogate is never white space.
    auto trim = [&] {
        while (begin < end && u_isUWhiteSpace(units[begin]))
            ++begin;
        while (end > begin && u_isUWhiteSpace(units[end - 1]))
            --end;
    };

    // 1. Cut before the first modifier glyph.
    for (std::int32_t i = begin; i < end; ++i) {
        if (isModifierGlyph(units[i]) && isCluster(i)) {
            end = i;
            break;
        }
    }
    // 2.
    trim();
    // 3. Cut before the first "(" unless it is the very first character.
    for (std::int32_t i = begin; i < end; ++i) {
        if (units[i] == u'(' && isCluster(i)) {
            if (i > begin)
                end = i;
            break;
        }
    }
    // 4.
    trim();
    // 5. Drop trailing marks one at a time.
    while (begin < end && isTrailingMark(units[end - 1]) && isCluster(end - 1)) {
        --end;
        trim();
    }

    // 6. Remove format and control characters.
    icu::UnicodeString kept;
    bool upper = false;
    bool ascii = true;
    for (std::int32_t i = begin; i < end;) {
        UChar32 c;
        U16_NEXT(units, i, end, c);
        if (c >= 0x20 && c < 0x7F) {
            upper = upper || (c >= 'A' && c <= 'Z');
            kept.append(static_cast<UChar>(c));
            continue;
        }
        const auto type = u_charType(c);
        if (type == U_FORMAT_CHAR || type == U_CONTROL_CHAR)
            continue;
        ascii = false;
        upper = upper || u_hasBinaryProperty(c, UCHAR_CHANGES_WHEN_LOWERCASED);
        kept.append(c);
    }

    // 7 and 8. What is left of a title such as "Save As…" is often plain ASCII: A-Z is all that changes.
    icu::UnicodeString result;
    if (ascii) {
        result = kept;
        if (upper) {
            for (std::int32_t i = 0; i < result.length(); ++i) {
                const UChar c = result[i];
                if (c >= u'A' && c <= u'Z')
                    result.setCharAt(i, static_cast<UChar>(c - u'A' + u'a'));
            }
        }
    } else {
        result = folded(upper ? lowerCased(kept) : kept);
    }

    // 9. Split at white space, drop empty pieces, join with one space.
    std::string out;
    out.reserve(static_cast<std::size_t>(result.length()) + 8);
    const UChar* resultUnits = result.getBuffer();
    const std::int32_t length = result.length();
    bool space = false;
    for (std::int32_t i = 0; i < length;) {
        UChar32 c;
        U16_NEXT(resultUnits, i, length, c);
        if (u_isUWhiteSpace(c)) {
            space = !out.empty();
            continue;
        }
        if (space) {
            out += ' ';
            space = false;
        }
        char bytes[U8_MAX_LENGTH];
        std::int32_t n = 0;
        UBool error = false;
        U8_APPEND(reinterpret_cast<std::uint8_t*>(bytes), n, U8_MAX_LENGTH, c, error);
        if (error) {
            n = 0;
            U8_APPEND_UNSAFE(reinterpret_cast<std::uint8_t*>(bytes), n, 0xFFFD);
        }
        out.append(bytes, static_cast<std::size_t>(n));
    }
    return out;
}

} // namespace detail

std::string Normalize::command(std::string_view text) {
    return Utf8::isAscii(text) ? detail::normalizeCommandAscii(text) : detail::normalizeCommandUnicode(text);
}

std::string_view Normalize::trimmed(std::string_view text) {
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return text; // beyond what ICU's macros index; no title is this long
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    // An ill-formed sequence decodes as a negative value: not white space, so it ends the trim.
    std::int32_t begin = 0;
    while (begin < length) {
        std::int32_t next = begin;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        if (c < 0 || !u_isUWhiteSpace(c))
            break;
        begin = next;
    }
    std::int32_t end = length;
    while (end > begin) {
        std::int32_t previous = end;
        UChar32 c;
        U8_PREV(bytes, begin, previous, c);
        if (c < 0 || !u_isUWhiteSpace(c))
            break;
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

bool Normalize::isPlausibleCommand(std::string_view text) {
    constexpr std::int32_t minimum = 2;
    constexpr std::int32_t maximum = 60;
    if (Utf8::isAscii(text)) {
        // Carriage return + line feed is the only ASCII pair that forms one cluster.
        std::size_t count = text.size();
        for (std::size_t i = 1; i < text.size(); ++i) {
            if (text[i - 1] == '\r' && text[i] == '\n')
                --count;
        }
        return count >= minimum && count <= maximum;
    }
    if (text.size() > maxICULength)
        return false; // beyond what ICU strings hold; no label is this long
    const icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    icu::BreakIterator* iterator = characterIterator();
    std::int32_t count = 0;
    if (!iterator) {
        count = unicode.countChar32();
    } else {
        iterator->setText(unicode);
        iterator->first();
        while (count <= maximum && iterator->next() != icu::BreakIterator::DONE)
            ++count;
    }
    return count >= minimum && count <= maximum;
}

} // namespace pellam
