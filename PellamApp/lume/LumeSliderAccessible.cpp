#include "LumeSliderAccessible.h"

#include <cmath>

#include "LumeSlider.h"

namespace pellam {

LumeSliderAccessible::LumeSliderAccessible(LumeSlider* slider)
    : QAccessibleWidget(slider, QAccessible::Slider) {}

LumeSlider* LumeSliderAccessible::slider() const {
    return static_cast<LumeSlider*>(widget());
}

QString LumeSliderAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Value)
        return slider()->valueText();
    return QAccessibleWidget::text(t);
}

void* LumeSliderAccessible::interface_cast(QAccessible::InterfaceType t) {
    if (t == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

QVariant LumeSliderAccessible::currentValue() const {
    return slider()->current();
}

void LumeSliderAccessible::setCurrentValue(const QVariant& value) {
    slider()->setValue(
        static_cast<int>(std::lround((value.toDouble() - slider()->minimumValue()) / slider()->step())));
}

QVariant LumeSliderAccessible::maximumValue() const {
    return slider()->maximumValue();
}

QVariant LumeSliderAccessible::minimumValue() const {
    return slider()->minimumValue();
}

QVariant LumeSliderAccessible::minimumStepSize() const {
    return slider()->step();
}

} // namespace pellam
