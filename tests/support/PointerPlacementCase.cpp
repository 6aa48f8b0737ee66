#include "support/PointerPlacementCase.h"

#include <gtest/gtest.h>

namespace pellam::test {

void PointerPlacementCase::expectAll(const Place& place, const Rect& frame,
                                     std::span<const PointerPlacementCase> cases) {
    for (const auto& c : cases) {
        const Point at = place(c.width, c.height, frame, c.pointer);
        EXPECT_EQ(at, c.expected) << c.name << ": (" << at.x << ", " << at.y << ")";
    }
}

} // namespace pellam::test
