#pragma once

#include <string>
#include <vector>

#include <QPointF>
#include <QSizeF>

#include "KeyCombo.h"
#include "SheetDensity.h"

class QPainter;

namespace pellam {

// One key combination as a row of key caps: its modifier caps, then its key.
class KeycapRow {
public:
    KeycapRow(KeyCombo combo, bool dimmed, SheetDensity density);

    QSizeF size() const;
    // Draws the row with its top-left corner at `origin`.
    void paint(QPainter& painter, QPointF origin) const;

    // An estimate of the row's width from the labels' lengths, for fitting before any text is measured.
    static double estimatedWidth(const KeyCombo& combo, const SheetDensity& density);
    static double estimatedWidth(const std::vector<std::string>& labels, const SheetDensity& density);
    // The combination in words, as a screen reader speaks it ("Shift Super Z"); for many combinations,
    // look the words up once with ModifierCaps::current().
    static std::string spoken(const KeyCombo& combo);
    // The cap labels as shown on Linux (Ctrl, Alt, Shift, Super, then the key in the desktop's words).
    static std::vector<std::string> labels(const KeyCombo& combo);

    KeyCombo combo;
    bool dimmed;
    SheetDensity density;
};

} // namespace pellam
