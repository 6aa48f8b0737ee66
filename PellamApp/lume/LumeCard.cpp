#include "LumeCard.h"

#include <cmath>

#include <QPainter>
#include <QVBoxLayout>

#include "DesktopPreferences.h"

namespace pellam {

LumeCard::LumeCard(LumeCardModifier modifier, double spacing, QWidget* parent)
    : QWidget(parent), modifier_(modifier), column_(new QVBoxLayout(this)) {
    // An elevated card's shadow needs room around it, and more below.
    const int padding = static_cast<int>(std::lround(modifier_.padding));
    const int shadow = modifier_.elevated ? static_cast<int>(LumeCardModifier::shadowRadius) : 0;
    const int below = modifier_.elevated ? static_cast<int>(LumeCardModifier::shadowOffset) : 0;
    column_->setContentsMargins(padding + shadow, padding + shadow, padding + shadow,
                                padding + shadow + below);
    column_->setSpacing(static_cast<int>(std::lround(spacing)));
    connect(&DesktopPreferences::shared(), &DesktopPreferences::changed, this, qOverload<>(&QWidget::update));
}

void LumeCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRectF card = rect();
    if (modifier_.elevated) {
        const double shadow = LumeCardModifier::shadowRadius;
        card.adjust(shadow, shadow, -shadow, -shadow - LumeCardModifier::shadowOffset);
    }
    modifier_.paint(painter, card);
}

} // namespace pellam
