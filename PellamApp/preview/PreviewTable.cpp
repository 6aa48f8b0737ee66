#include "PreviewTable.h"

#include <memory>

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

namespace pellam {

namespace {

// Characters as a reader counts them: grapheme clusters, so an accent does not shift the columns.
std::size_t characterCount(std::string_view text) {
    const auto unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> clusters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !clusters) {
        return static_cast<std::size_t>(unicode.countChar32());
    }
    clusters->setText(unicode);
    std::size_t count = 0;
    while (clusters->next() != icu::BreakIterator::DONE) {
        ++count;
    }
    return count;
}

} // namespace

std::string PreviewTable::pad(std::string_view text, std::size_t width) {
    const std::size_t length = characterCount(text);
    std::string out(text);
    out.append(length < width ? width - length : 1, ' ');
    return out;
}

std::string PreviewTable::format(const Line& line) {
    return pad(line.app, 26) + pad(line.cuts, 6) + pad(line.rows, 6) + pad(line.scrape, 9) +
           pad(line.cols, 6) + line.notes;
}

std::string PreviewTable::header() {
    return format({"APP", "CUTS", "ROWS", "SCRAPE", "COLS", "NOTES"});
}

std::string PreviewTable::scrapeCell(std::int64_t milliseconds) {
    return std::to_string(milliseconds) + "ms";
}

std::string PreviewTable::emptyResultNote(bool truncated, std::int64_t milliseconds) {
    if (!truncated) {
        return "no shortcuts in its menu bar";
    }
    // A quick give-up means there was no menu bar to ask; a slow one, an application that did not answer.
    return milliseconds < 500 ? "publishes no menu bar" : "TRUNCATED - app busy or wedged";
}

std::vector<std::string> PreviewTable::notes(const Measures& measures) {
    std::vector<std::string> out;
    if (measures.source != IndexSource::menuBar) {
        out.push_back("from its " + std::string(phraseOf(measures.source)));
    }
    if (measures.sheet.width > 0.92 * measures.frame.width) {
        out.emplace_back("!! WIDER than budget");
    }
    if (measures.sheet.height > 0.86 * measures.frame.height) {
        out.emplace_back("!! TALLER than budget");
    }
    if (measures.milliseconds > 1500) {
        out.emplace_back("!! slow scrape");
    }
    if (measures.truncated) {
        out.emplace_back("!! TRUNCATED");
    }
    if (measures.unreadableMenus > 0) {
        out.push_back(std::to_string(measures.unreadableMenus) + " menu(s) not readable");
    }
    if (!measures.layout.droppedMenus.empty()) {
        out.push_back("!! DROPPED " + std::to_string(measures.layout.droppedRows) + " rows");
    }
    if (measures.layout.density == SheetDensity::compact) {
        out.emplace_back("compact");
    }
    return out;
}

std::string PreviewTable::joined(const std::vector<std::string>& notes) {
    std::string out;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        out += (i == 0 ? "" : ", ") + notes[i];
    }
    return out;
}

} // namespace pellam
