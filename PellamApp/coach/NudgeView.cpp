#include "NudgeView.h"

#include <algorithm>
#include <utility>

#include <QPainter>
#include <QPainterPath>

#include "L10n.h"
#include "SheetDensity.h"
#include "lume/Lume.h"
#include "lume/LumeColor.h"
#include "lume/LumeFont.h"
#include "lume/PanelEdge.h"
#include "lume/VisualEffect.h"
#include "view/KeycapRow.h"
#include "view/SheetSymbol.h"

namespace pellam {

namespace {

using Weight = LumeFont::Weight;

constexpr double horizontalPadding = 16;
constexpr double verticalPadding = 12;
constexpr double spacing = 12;
constexpr double capsExtraSpace = 8;
constexpr double lineSpacing = 1;
constexpr double cornerRadius = 18;
constexpr double scrim = 0.78;
constexpr double iconFontSize = 13;
// A menu title can be any length; the toast stays a toast.
constexpr double maxTitleWidth = 360;

// The toast lies on a dark panel whatever the desktop's appearance.
constexpr bool dark = true;

LumeFont titleFont() {
    return LumeFont(13, Weight::semibold);
}
LumeFont captionFont() {
    return LumeFont(10.5);
}

std::string localized(const char* pattern, std::vector<std::string> arguments) {
    return L10n::string(LocalizedText(pattern, std::move(arguments)));
}

// A keyboard: Linux has no Command key, so the teaching toast's icon is the keyboard itself.
void paintKeyboard(QPainter& painter, const QRectF& box, const QColor& color) {
    const double side = std::min(box.width(), box.height());
    const QRectF body(box.center().x() - side / 2, box.center().y() - side * 0.36, side, side * 0.72);
    const double line = side * 0.1;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(color, line));
    painter.setBrush(Qt::NoBrush);
    const QRectF outline = body.adjusted(line / 2, line / 2, -line / 2, -line / 2);
    painter.drawRoundedRect(outline, side * 0.14, side * 0.14);
    // Two rows of keys, then the space bar.
    const double key = side * 0.11;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 4; ++column) {
            const QPointF centre(outline.left() + outline.width() * (0.2 + 0.2 * column),
                                 outline.top() + outline.height() * (0.3 + 0.22 * row));
            painter.fillRect(QRectF(centre - QPointF(key / 2, key / 2), QSizeF(key, key)), color);
        }
    }
    const double barY = outline.top() + outline.height() * 0.76;
    painter.fillRect(
        QRectF(outline.left() + outline.width() * 0.3, barY - key / 2, outline.width() * 0.4, key), color);
    painter.restore();
}

} // namespace

NudgeView::NudgeView(std::string title, KeyCombo combo, Kind kind)
    : title_(std::move(title)), combo_(std::move(combo)), kind_(kind) {
    const std::string spoken = KeycapRow::spoken(combo_);
    if (const auto* teach = std::get_if<Teach>(&kind_)) {
        caption_ = localized("Clicks this week: %lld", {std::to_string(teach->count)});
        accessibleLabel_ = localized("%1$@ has a shortcut: %2$@", {title_, spoken});
    } else {
        caption_ = localized("Learned. That is the last you will hear of it.", {});
        accessibleLabel_ = localized("%@ learned. Pellam will not mention it again.", {title_});
    }
    announcement_ = localized("%1$@. Shortcut: %2$@", {title_, spoken});

    const LumeFont titles = titleFont();
    const LumeFont captions = captionFont();
    shownTitle_ = QString::fromStdString(title_);
    if (titles.width(shownTitle_) > maxTitleWidth)
        shownTitle_ = titles.elided(shownTitle_, maxTitleWidth);
    const QString captionText = QString::fromStdString(caption_);
    const double columnWidth = std::max(titles.width(shownTitle_), captions.width(captionText));
    const double columnHeight = titles.height() + lineSpacing + captions.height();

    const QSizeF icon = SheetSymbol::size(SheetSymbol::Kind::checkmarkCircleFill, iconFontSize);
    const QSizeF caps = KeycapRow(combo_, false, SheetDensity::regular).size();
    const double content = std::max({icon.height(), columnHeight, caps.height()});
    const double middle = verticalPadding + content / 2;

    double x = horizontalPadding;
    iconFrame_ = QRectF(QPointF(x, middle - icon.height() / 2), icon);
    x += icon.width() + spacing;
    const double columnTop = middle - columnHeight / 2;
    titleBaseline_ = QPointF(x, columnTop + titles.ascent());
    captionBaseline_ = QPointF(x, columnTop + titles.height() + lineSpacing + captions.ascent());
    x += columnWidth + spacing + capsExtraSpace;
    capsFrame_ = QRectF(QPointF(x, middle - caps.height() / 2), caps);
    x += caps.width() + horizontalPadding;
    size_ = QSizeF(x, content + 2 * verticalPadding);
}

void NudgeView::paint(QPainter& painter) const {
    const QRectF bounds(QPointF(0, 0), size_);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    VisualEffect{VisualEffect::Material::hudWindow, cornerRadius, scrim}.paint(painter, bounds);

    // The edge, its outline in the text colour.
    PanelEdge{cornerRadius, {{0, 0.2f}, {1, 0}}, toQColor(withOpacity(Lume::inkPrimary.resolved(dark), 0.11))}
        .paint(painter, bounds);

    if (isGraduated()) {
        SheetSymbol::paint(painter, SheetSymbol::Kind::checkmarkCircleFill, iconFrame_,
                           toQColor(Lume::success.resolved(dark)));
    } else {
        paintKeyboard(painter, iconFrame_, toQColor(Lume::accentIcon.resolved(dark)));
    }

    painter.setPen(toQColor(Lume::inkPrimary.resolved(dark)));
    titleFont().draw(painter, titleBaseline_, shownTitle_);
    painter.setPen(toQColor(Lume::inkTertiary.resolved(dark)));
    captionFont().draw(painter, captionBaseline_, QString::fromStdString(caption_));

    KeycapRow(combo_, false, SheetDensity::regular).paint(painter, capsFrame_.topLeft());
    painter.restore();
}

} // namespace pellam
