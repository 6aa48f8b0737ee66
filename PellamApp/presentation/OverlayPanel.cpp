#include "OverlayPanel.h"

#include <QPropertyAnimation>

namespace pellam {

OverlayPanel::~OverlayPanel() = default;

void OverlayPanel::paintEvent(QPaintEvent*) {}

} // namespace pellam
