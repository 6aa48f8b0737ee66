#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "IndexSource.h"
#include "SheetLayout.h"
#include "Size.h"

namespace pellam {

// The fixed-width table a preview run prints, one line per application, and the notes that say what
// went wrong with its read and its sheet.
class PreviewTable {
public:
    struct Line {
        std::string app;
        std::string cuts;
        std::string rows;
        std::string scrape;
        std::string cols;
        std::string notes;
    };

    // What the notes of a rendered sheet are decided from.
    struct Measures {
        Size sheet; // the fitting size of the sheet
        Size frame; // the visible frame of its screen
        std::int64_t milliseconds = 0;
        bool truncated = false;
        std::size_t unreadableMenus = 0;
        IndexSource source = IndexSource::menuBar; // what the program ships, or its menus
        SheetLayout::Result layout;
    };

    // The text, then spaces up to width characters; a single space when it is that long already.
    static std::string pad(std::string_view text, std::size_t width);
    static std::string format(const Line& line);
    static std::string header();
    static std::string scrapeCell(std::int64_t milliseconds);

    // The one note of a read that found no commands.
    static std::string emptyResultNote(bool truncated, std::int64_t milliseconds);
    // In the order they are printed.
    static std::vector<std::string> notes(const Measures& measures);
    static std::string joined(const std::vector<std::string>& notes);
};

} // namespace pellam
