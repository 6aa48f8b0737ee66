#include "LumePicker.h"

#include <algorithm>
#include <cmath>

#include <QAbstractItemModel>
#include <QComboBox>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include "DesktopPreferences.h"
#include "Lume.h"
#include "LumeColor.h"
#include "LumeFocusRing.h"
#include "LumeFont.h"

namespace pellam {

namespace {

constexpr double horizontalPadding = 10;
constexpr double chevronWidth = 7;
// Between the text and the chevrons.
constexpr double chevronSpacing = 6;

QColor opaque(const Lume::AdaptiveColor& color) {
    QColor result = toQColor(color.resolved());
    result.setAlphaF(1);
    return result;
}

} // namespace

LumePicker* LumePicker::apply(QComboBox& combo, double width) {
    auto* picker = new LumePicker(combo, width);
    return picker;
}

LumePicker::LumePicker(QComboBox& combo, double width)
    : QObject(&combo), combo_(&combo), minimumWidth_(width) {
    fitItems();
    // Items are often added after dressing, and a translation can make any of them longer.
    QAbstractItemModel* model = combo.model();
    connect(model, &QAbstractItemModel::rowsInserted, this, &LumePicker::fitItems);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &LumePicker::fitItems);
    connect(model, &QAbstractItemModel::dataChanged, this, &LumePicker::fitItems);
    connect(model, &QAbstractItemModel::modelReset, this, &LumePicker::fitItems);
    combo.setAttribute(Qt::WA_Hover, true);
    combo.setFocusPolicy(Qt::StrongFocus);
    combo.installEventFilter(this);
    applyPalette();
    connect(&DesktopPreferences::shared(), &DesktopPreferences::changed, this, [this] {
        applyPalette();
        combo_->update();
    });
}

QRectF LumePicker::face() const {
    const double ring = LumeFocusRing::outset;
    return QRectF(combo_->rect()).adjusted(ring, ring, -ring, -ring);
}

double LumePicker::textRoom() const {
    return face().width() - 2 * horizontalPadding - chevronWidth - chevronSpacing;
}

void LumePicker::fitItems() {
    const LumeFont font(textSize);
    double widest = 0;
    for (int i = 0; i < combo_->count(); ++i)
        widest = std::max(widest, font.width(combo_->itemText(i)));
    const double width =
        std::max(minimumWidth_, widest + 2 * horizontalPadding + chevronWidth + chevronSpacing);
    const double ring = 2 * LumeFocusRing::outset;
    combo_->setFixedSize(static_cast<int>(std::ceil(width + ring)),
                         static_cast<int>(std::ceil(faceHeight + ring)));
}

double LumePicker::baseline() {
    const LumeFont font(textSize);
    return LumeFocusRing::outset + faceHeight / 2 + (font.ascent() - font.descent()) / 2;
}

bool LumePicker::focusRingVisible() const {
    return focus_.visible() && combo_->hasFocus();
}

void LumePicker::applyPalette() {
    QPalette palette = combo_->palette();
    const QColor surface = opaque(Lume::elev);
    const QColor ink = opaque(Lume::inkPrimary);
    for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
        palette.setColor(role, surface);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, ink);
    palette.setColor(QPalette::Highlight, opaque(Lume::accentButton));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    combo_->setPalette(palette);
}

bool LumePicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched != combo_)
        return false;
    if (focus_.observe(*event))
        combo_->update();
    switch (event->type()) {
    case QEvent::Paint:
        paint();
        return true;
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
        hovered_ = event->type() == QEvent::HoverEnter;
        combo_->update();
        break;
    case QEvent::Wheel:
        // Unaccepted, the wheel goes on to the widgets around the combo box.
        event->ignore();
        return true;
    default:
        break;
    }
    return false;
}

void LumePicker::paint() {
    QPainter painter(combo_);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (!combo_->isEnabled())
        painter.setOpacity(0.45);
    const QRectF face = this->face();
    QPainterPath shape;
    shape.addRoundedRect(face, cornerRadius, cornerRadius);
    painter.fillPath(shape,
                     toQColor((hovered_ && combo_->isEnabled() ? Lume::elev : Lume::elev2).resolved()));
    painter.setPen(QPen(toQColor(Lume::hairline.resolved()), 1));
    painter.drawRoundedRect(face.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);

    // The chevrons: one up, one down, to say a list opens here.
    const double right = face.right() - horizontalPadding;
    const QPointF middle(right - chevronWidth / 2, face.center().y());
    QPainterPath chevrons;
    chevrons.moveTo(middle + QPointF(-chevronWidth / 2, -1.5));
    chevrons.lineTo(middle + QPointF(0, -5));
    chevrons.lineTo(middle + QPointF(chevronWidth / 2, -1.5));
    chevrons.moveTo(middle + QPointF(-chevronWidth / 2, 1.5));
    chevrons.lineTo(middle + QPointF(0, 5));
    chevrons.lineTo(middle + QPointF(chevronWidth / 2, 1.5));
    QPen pen(toQColor(Lume::inkSecondary.resolved()), 1.4);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(chevrons);

    const LumeFont font(textSize);
    painter.setPen(toQColor(Lume::inkPrimary.resolved()));
    font.draw(painter, QPointF(face.left() + horizontalPadding, baseline()),
              font.elided(combo_->currentText(), textRoom()));

    LumeFocusRing{focusRingVisible(), cornerRadius, Lume::accentText}.paint(painter, face);
}

} // namespace pellam
