#include "LumeSectionHeader.h"

#include <QPainter>

#include "L10n.h"
#include "Lume.h"
#include "LumeColor.h"
#include "LumeFont.h"

namespace pellam {

namespace {

constexpr double fontSize = 11;
constexpr double tracking = 0.4;

} // namespace

LumeSectionHeader::LumeSectionHeader(std::string text)
    : text(std::move(text)),
      shown_(QString::fromStdString(L10n::string(LocalizedText(this->text))).toUpper()) {}

QSizeF LumeSectionHeader::size() const {
    const LumeFont font(fontSize, LumeFont::Weight::semibold, tracking);
    return {font.width(shown_), font.height()};
}

void LumeSectionHeader::paint(QPainter& painter, QPointF origin) const {
    const LumeFont font(fontSize, LumeFont::Weight::semibold, tracking);
    painter.save();
    painter.setPen(toQColor(Lume::inkTertiary.resolved()));
    font.draw(painter, origin + QPointF(0, font.ascent()), shown_);
    painter.restore();
}

} // namespace pellam
