#pragma once

#include <QObject>
#include <QRectF>

#include "LumeFocusVisibility.h"

class QComboBox;

namespace pellam {

// Draws a QComboBox as a Lume menu picker: a raised face as wide as its widest item (never narrower than
// the width it was given) with the current item and a pair of chevrons, hover, and the focus ring while it
// has keyboard focus. The combo box keeps its own behaviour (keys, its popup list, screen readers); the wheel
// passes on to the scroll area around it, so scrolling a window never changes a setting. It also dresses
// combo boxes made elsewhere.
class LumePicker : public QObject {
    Q_OBJECT

public:
    static constexpr double faceHeight = 24;
    static constexpr double cornerRadius = 6;
    static constexpr double textSize = 12.5;

    // Dresses `combo` with a face at least `width` points wide, wider where an item needs it, now or
    // when items come later; the combo keeps room around it for the ring. The picker lives as long as the
    // combo.
    static LumePicker* apply(QComboBox& combo, double width);

    QComboBox& combo() const { return *combo_; }
    QRectF face() const;
    // The width an item's text has on the face.
    double textRoom() const;
    // From the top of a dressed combo box to the baseline of its text.
    static double baseline();
    bool focusRingVisible() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LumePicker(QComboBox& combo, double width);
    // Sizes the face to the widest item.
    void fitItems();
    void paint();
    // The popup list is Qt's; its colours follow the appearance.
    void applyPalette();

    QComboBox* combo_;
    double minimumWidth_;
    bool hovered_ = false;
    LumeFocusVisibility focus_;
};

} // namespace pellam
