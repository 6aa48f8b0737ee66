#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <QSizeF>

#include "SheetData.h"
#include "SheetLayout.h"

class QPainter;

namespace pellam {

// Draws one sheet: header, the band of commands the user keeps clicking, the menu sections in columns,
// and the footer line when the sheet is incomplete. Everything is measured once at construction, so
// size() is the fitting size and paint() only draws.
class SheetView {
public:
    explicit SheetView(SheetData data);
    ~SheetView();
    SheetView(SheetView&&) noexcept;
    SheetView& operator=(SheetView&&) noexcept;

    const SheetData& data() const { return data_; }
    const SheetLayout::Result& plan() const { return plan_; }
    // The sheet's size in points, shadow excluded.
    QSizeF size() const;
    // Draws the sheet with its top-left corner at (0, 0).
    void paint(QPainter& painter) const;

    // How many of the for-you entries get a chip: the longest prefix of at most four whose estimated
    // widths fit the sheet, never fewer than one when there are any.
    static std::size_t chipCount(const SheetData& data, const SheetLayout::Result& plan);
    // The footer's text when the sheet is incomplete, else empty.
    static std::string footerLine(const SheetData& data, const SheetLayout::Result& plan);
    // The localised line for menus that build their items on demand.
    static std::string unreadableLine(const std::vector<std::string>& menus);

private:
    struct Layout;
    SheetData data_;
    SheetLayout::Result plan_;
    std::unique_ptr<Layout> layout_;
};

} // namespace pellam
