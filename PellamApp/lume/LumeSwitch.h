#pragma once

#include <QCheckBox>
#include <QRectF>
#include <QVariantAnimation>

#include "LumeFocusVisibility.h"

namespace pellam {

// An on/off switch tinted with the accent colour. Its label is the text beside it, given to screen
// readers as its name (and description); Tab reaches it and Space flips it. The track sits inside the
// widget with room around it for the focus ring.
class LumeSwitch : public QCheckBox {
    Q_OBJECT

public:
    static constexpr double trackWidth = 34;
    static constexpr double trackHeight = 20;
    static constexpr double knobInset = 2;

    explicit LumeSwitch(QWidget* parent = nullptr);

    QRectF track() const;
    bool focusRingVisible() const { return focus_.visible() && hasFocus(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    LumeFocusVisibility focus_;
    // 0 off, 1 on; slides between the two.
    QVariantAnimation knob_;
};

} // namespace pellam
