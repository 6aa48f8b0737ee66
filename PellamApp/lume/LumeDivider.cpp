#include "LumeDivider.h"

#include <QPainter>

#include "DesktopPreferences.h"
#include "Lume.h"
#include "LumeColor.h"

namespace pellam {

LumeDivider::LumeDivider(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(1);
    connect(&DesktopPreferences::shared(), &DesktopPreferences::changed, this, qOverload<>(&QWidget::update));
}

void LumeDivider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), toQColor(Lume::hairline.resolved()));
}

} // namespace pellam
