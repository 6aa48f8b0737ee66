#pragma once

#include <QObject>
#include <QRectF>

#include "LumeFocusVisibility.h"

class QComboBox;

namespace pellam {

// Draws a QComboBox as a Lume menu picker: a raised face of a fixed width with the current item and a
// pair of chevrons, hover, and the focus ring while it has keyboard focus. The combo box keeps its own
// behaviour (keys, its popup list, screen readers); the wheel passes on to the scroll area around it,
// so scrolling a window never changes a setting. It also dresses combo boxes made elsewhere.
class LumePicker : public QObject {
    Q_OBJECT

public:
    static constexpr double faceHeight = 24;
    static constexpr double cornerRadius = 6;
    static constexpr double textSize = 12.5;

    // Dresses `combo` with a face `width` points wide; the combo keeps room around it for the ring.
    // The picker lives as long as the combo.
    static LumePicker* apply(QComboBox& combo, double width);

    QComboBox& combo() const { return *combo_; }
    QRectF face() const;
    // From the top of a dressed combo box to the baseline of its text.
    static double baseline();
    bool focusRingVisible() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LumePicker(QComboBox& combo, double width);
    void paint();
    // The popup list is Qt's; its colours follow the appearance.
    void applyPalette();

    QComboBox* combo_;
    bool hovered_ = false;
    LumeFocusVisibility focus_;
};

} // namespace pellam
