#include "LumeSectionHeaderView.h"

#include <cmath>

#include <QPainter>

#include "DesktopPreferences.h"
#include "L10n.h"
#include "LumeAccessibleFactory.h"

namespace pellam {

LumeSectionHeaderView::LumeSectionHeaderView(std::string text, QWidget* parent)
    : QWidget(parent), header_(std::move(text)) {
    LumeAccessibleFactory::install();
    setAccessibleName(QString::fromStdString(L10n::string(LocalizedText(header_.text))));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&DesktopPreferences::shared(), &DesktopPreferences::changed, this, qOverload<>(&QWidget::update));
}

QSize LumeSectionHeaderView::sizeHint() const {
    const QSizeF size = header_.size();
    return {static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))};
}

void LumeSectionHeaderView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    header_.paint(painter, QPointF(0, 0));
}

} // namespace pellam
