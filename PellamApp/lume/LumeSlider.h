#pragma once

#include <QSlider>
#include <QString>

#include "LumeFocusVisibility.h"

namespace pellam {

// A horizontal slider over a range of numbers in fixed steps, tinted with the accent colour. It tells
// apart a value passing under the knob (`moved`) from a value chosen (`committed`): a drag commits only
// when it ends, while keys (arrows, Page Up/Down, Home/End) commit at once since there is no drag to
// wait for. The wheel is left to the scroll area around it. Screen readers get the value as `valueText`.
class LumeSlider : public QSlider {
    Q_OBJECT

public:
    static constexpr double knobDiameter = 20;
    static constexpr double trackHeight = 4;

    LumeSlider(double minimum, double maximum, double step, QWidget* parent = nullptr);

    double minimumValue() const { return minimum_; }
    double maximumValue() const { return minimum_ + maximum() * step_; }
    double step() const { return step_; }
    // The value under the knob.
    double current() const;
    // Moves the knob to the step nearest `value` without reporting it.
    void setCurrent(double value);

    // What screen readers read as the value ("0.25s"); the number itself when empty.
    QString valueText() const;
    void setValueText(const QString& text);

    bool focusRingVisible() const { return focus_.visible() && hasFocus(); }
    QRectF knob() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void moved(double value);
    void committed(double value);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // The step under a point of the widget.
    int stepAt(double x) const;

    double minimum_;
    double step_;
    QString valueText_;
    bool quiet_ = false;
    LumeFocusVisibility focus_;
};

} // namespace pellam
