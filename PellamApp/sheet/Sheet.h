#pragma once

#include "Color.h"

namespace pellam {

// The sheet's fixed palette; it always sits on a dark background.
struct Sheet {
    static constexpr Color ink{1, 1, 1, 1};
    static constexpr Color inkSoft{1, 1, 1, 0.86};
    static constexpr Color inkDim{1, 1, 1, 0.66};
    static constexpr Color inkKey{1, 1, 1, 0.95};
    static constexpr Color keyFill{1, 1, 1, 0.17};
    static constexpr Color rule{1, 1, 1, 0.10};
    static constexpr Color heading{0.69, 0.76, 0.84, 1};
    static constexpr Color highlightFill{0.47, 0.55, 0.64, 0.26};
    static constexpr Color highlightEdge{0.69, 0.76, 0.84, 0.45};
};

} // namespace pellam
