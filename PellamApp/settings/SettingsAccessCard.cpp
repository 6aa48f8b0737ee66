#include "SettingsAccessCard.h"

#include <QVBoxLayout>

#include "L10n.h"
#include "language/QtText.h"
#include "lume/LumeButton.h"
#include "lume/LumeLabel.h"
#include "lume/LumeSymbol.h"

namespace pellam {

namespace {} // namespace

SettingsAccessCard::SettingsAccessCard(std::function<void()> onGrant, QWidget* parent)
    : LumeCard({}, 12, parent),
      grant_(new LumeButton(qtText("Open System Settings…"), LumeButton::Kind::primary, this)) {
    auto* title =
        new LumeLabel(qtText("Pellam has no Accessibility access"), {13, LumeFont::Weight::semibold}, this);
    title->setWordWrap(true);
    title->setLeading(
        {{13, 13}, 8, false, [](QPainter& painter, const QRectF& frame) {
             LumeSymbol{LumeSymbol::Kind::warning, Lume::warning.resolved()}.paint(painter, frame);
         }});
    column()->addWidget(title);

    auto* explanation =
        new LumeLabel(qtText("Without it Pellam cannot read any app's menus, so it does nothing."),
                      {12, LumeFont::Weight::regular, Lume::inkSecondary}, this);
    explanation->setWordWrap(true);
    column()->addWidget(explanation);

    column()->addWidget(grant_, 0, Qt::AlignLeft);
    connect(grant_, &QAbstractButton::clicked, this, [onGrant = std::move(onGrant)] {
        if (onGrant)
            onGrant();
    });
}

} // namespace pellam
