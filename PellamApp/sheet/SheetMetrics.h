#pragma once

#include <array>

namespace pellam {

struct SheetMetrics {
    // Candidate column widths, widest first.
    static constexpr std::array<double, 4> columnWidths{290, 265, 240, 215};
};

} // namespace pellam
