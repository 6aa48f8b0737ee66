#pragma once

#include <string>

#include <QPointF>
#include <QSizeF>

#include "SheetDensity.h"

class QPainter;

namespace pellam {

// One key cap: a label on a rounded key.
class Keycap {
public:
    Keycap(std::string label, bool dimmed, SheetDensity density);

    QSizeF size() const;
    void paint(QPainter& painter, QPointF origin) const;

    std::string label;
    bool dimmed;
    SheetDensity density;
};

} // namespace pellam
