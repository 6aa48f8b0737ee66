#include "KeycapRow.h"

#include <utility>

#include <QPainter>

#include "Keycap.h"
#include "ModifierCaps.h"
#include "lume/LumeColor.h"
#include "lume/LumeFont.h"

namespace pellam {

namespace {

constexpr double capSpacing = 3;

} // namespace

KeycapRow::KeycapRow(KeyCombo combo, bool dimmed, SheetDensity density)
    : combo(std::move(combo)), dimmed(dimmed), density(density) {}

std::vector<std::string> KeycapRow::labels(const KeyCombo& combo) {
    return ModifierCaps::current().labels(combo);
}

double KeycapRow::estimatedWidth(const KeyCombo& combo, const SheetDensity& density) {
    return estimatedWidth(labels(combo), density);
}

double KeycapRow::estimatedWidth(const std::vector<std::string>& labels, const SheetDensity& density) {
    double width = 0;
    for (const std::string& label : labels) {
        const auto characters = static_cast<double>(Keycap::characterCount(QString::fromStdString(label)));
        width += (characters < 2 ? density.capHeight : density.capHeight + 6 * characters) + capSpacing;
    }
    return width;
}

std::string KeycapRow::spoken(const KeyCombo& combo) {
    return ModifierCaps::current().spoken(combo);
}

QSizeF KeycapRow::size() const {
    const LumeFont font = Keycap::font(density);
    double width = 0;
    for (const std::string& label : labels(combo)) {
        const QString text = QString::fromStdString(label);
        width += Keycap::sizeFor(text, font.width(text), density).width() + capSpacing;
    }
    return {width - capSpacing, density.capHeight};
}

void KeycapRow::paint(QPainter& painter, QPointF origin) const {
    const LumeFont font = Keycap::font(density);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    double x = origin.x();
    for (const std::string& label : labels(combo)) {
        const QString text = QString::fromStdString(label);
        const double width = font.width(text);
        const QRectF frame(QPointF(x, origin.y()), Keycap::sizeFor(text, width, density));
        Keycap::drawFace(painter, frame, dimmed, density);
        painter.setPen(toQColor(Keycap::labelColor(dimmed)));
        font.draw(painter, Keycap::labelOrigin(frame, width, font), text);
        x = frame.right() + capSpacing;
    }
    painter.restore();
}

} // namespace pellam
