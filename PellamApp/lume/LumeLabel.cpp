#include "LumeLabel.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include "DesktopPreferences.h"
#include "LumeColor.h"

namespace pellam {

namespace {

// A line as wide as any text gets: unwrapped texts are laid out in it.
constexpr double unbounded = 1e6;

int up(double value) {
    return static_cast<int>(std::ceil(value - 1e-6));
}

} // namespace

LumeLabel::LumeLabel(const QString& text, Look look, QWidget* parent)
    : QLabel(parent), look_(look), font_(look.size, look.weight) {
    setTextFormat(Qt::PlainText);
    setText(text);
    connect(&DesktopPreferences::shared(), &DesktopPreferences::changed, this, qOverload<>(&QWidget::update));
}

void LumeLabel::setLeading(Leading leading) {
    leading_ = std::move(leading);
    updateGeometry();
    update();
}

void LumeLabel::setTopInset(double inset) {
    topInset_ = inset;
    updateGeometry();
    update();
}

double LumeLabel::leadingWidth() const {
    return leading_.paint ? leading_.size.width() + leading_.spacing : 0;
}

double LumeLabel::firstBaseline() const {
    const double lift = leading_.paint && !leading_.top ? (leading_.size.height() - font_.height()) / 2 : 0;
    return topInset_ + std::max(0.0, lift) + font_.ascent();
}

void LumeLabel::alignFirstBaselines(std::initializer_list<LumeLabel*> labels) {
    double lowest = 0;
    for (LumeLabel* label : labels) {
        label->setTopInset(0);
        lowest = std::max(lowest, label->firstBaseline());
    }
    for (LumeLabel* label : labels)
        label->setTopInset(lowest - label->firstBaseline());
}

void LumeLabel::layOut(QTextLayout& layout, double width) const {
    layout.setFont(font_.font());
    // Line breaks in the text start new lines (QTextLayout knows only the Unicode line separator).
    layout.setText(QString(text()).replace(QLatin1Char('\n'), QChar::LineSeparator));
    QTextOption option;
    option.setWrapMode(wordWrap() ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setAlignment(alignment() & Qt::AlignHorizontal_Mask);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1.0, width / font_.scale()));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
}

double LumeLabel::textHeight(double width) const {
    if (text().isEmpty())
        return font_.height();
    QTextLayout layout;
    layOut(layout, wordWrap() ? width : unbounded);
    return layout.boundingRect().height() * font_.scale();
}

QSize LumeLabel::sizeHint() const {
    const double width = leadingWidth() + font_.width(text());
    const double height = std::max(textHeight(unbounded), leading_.paint ? leading_.size.height() : 0);
    return {up(width), up(topInset_ + height)};
}

QSize LumeLabel::minimumSizeHint() const {
    if (!wordWrap())
        return sizeHint();
    // A wrapped text can go narrow; it grows taller instead.
    const double width = leadingWidth() + std::min(font_.width(text()), 6 * look_.size);
    return {up(width), up(topInset_ + std::max(font_.height(), leading_.paint ? leading_.size.height() : 0))};
}

int LumeLabel::heightForWidth(int width) const {
    if (!wordWrap())
        return sizeHint().height();
    const double height = textHeight(width - leadingWidth());
    return up(topInset_ + std::max(height, leading_.paint ? leading_.size.height() : 0));
}

void LumeLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double lineHeight = font_.height();
    double textTop = topInset_;
    if (leading_.paint) {
        const double height = leading_.size.height();
        double top = topInset_;
        if (!leading_.top) {
            top += std::max(0.0, (lineHeight - height) / 2);
            textTop += std::max(0.0, (height - lineHeight) / 2);
        }
        painter.save();
        leading_.paint(painter, QRectF(QPointF(0, top), leading_.size));
        painter.restore();
    }

    const double left = leadingWidth();
    QTextLayout layout;
    layOut(layout, wordWrap() || (alignment() & Qt::AlignHorizontal_Mask) != Qt::AlignLeft ? width() - left
                                                                                           : unbounded);
    painter.setPen(toQColor(look_.ink.resolved()));
    painter.translate(left, textTop);
    painter.scale(font_.scale(), font_.scale());
    layout.draw(&painter, QPointF(0, 0));
}

} // namespace pellam
