#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "AppIndex.h"
#include "SheetDensity.h"
#include "Size.h"

namespace pellam {

// Cuts an application's sections into columns that fit the screen. A section is never split: it
// stands whole in one column or is left out. Pure arithmetic, cheap enough to run on every rendering.
//
// Columns hold indices into the sections that were planned, so a plan copies no rows; read them as
// sections[columns[c][k]].
class SheetLayout {
public:
    using Column = std::vector<std::size_t>;

    struct Result {
        bool operator==(const Result&) const = default;

        std::vector<Column> columns; // left to right, columns that received nothing removed
        SheetDensity density;
        double columnWidth = 0;
        double width = 0; // margins included
        double columnsHeight = 0;
        std::vector<std::string> droppedMenus;
        std::int64_t droppedRows = 0;
    };

    struct Packing {
        bool operator==(const Packing&) const = default;

        std::vector<Column> columns; // exactly as many as asked for, some possibly empty
        double height = 0;           // of the tallest column
        std::vector<std::size_t> dropped;
    };

    // Height the header and footer take besides the columns, without and with the for-you band.
    static constexpr double chromeWithoutBand = 118;
    static constexpr double chromeWithBand = 176;

    static Result plan(const std::vector<AppIndex::Section>& sections, Size available, double chromeHeight);

    // Places each section, in order, into the lowest column it fits under the budget (lower index on
    // ties). The first section is placed even when too tall; any later one that fits nowhere is dropped.
    // With no columns every section is dropped.
    static Packing pack(const std::vector<AppIndex::Section>& sections, std::int64_t columnCount,
                        const SheetDensity& density, double budget);
};

} // namespace pellam
