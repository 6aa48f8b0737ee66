#pragma once

#include <QAccessible>
#include <QAccessibleWidget>

namespace pellam {

class LumeSlider;

// What screen readers see of a LumeSlider: a slider whose value is the number it stands for (0.25, not
// the knob's step) and whose value text is the slider's own ("0.25s").
class LumeSliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit LumeSliderAccessible(LumeSlider* slider);

    QString text(QAccessible::Text t) const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    QVariant currentValue() const override;
    // A value set by an assistive technology is a choice, like a key press: it commits at once.
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    LumeSlider* slider() const;
};

} // namespace pellam
