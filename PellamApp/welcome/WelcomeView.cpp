#include "WelcomeView.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "L10n.h"
#include "SheetDensity.h"
#include "language/QtText.h"
#include "lume/LumeButton.h"
#include "lume/LumeCard.h"
#include "lume/LumeColor.h"
#include "lume/LumeLabel.h"
#include "lume/LumeSectionHeaderView.h"
#include "lume/LumeSymbol.h"
#include "shell/AutostartEntry.h"
#include "view/Keycap.h"

namespace pellam {

namespace {

// The Control key's glyph, which the key cap tables show as the word on the key (Ctrl).
const char* const triggerGlyph = "\u2303";

// The key cap as the sheet draws it. The sheet's caps are made for its dark panel (a white film and a
// white label); on the light window they would vanish, so there the cap takes the window's ink instead.
void paintKeycap(QPainter& painter, const QRectF& frame, const QString& label) {
    const SheetDensity& density = SheetDensity::regular;
    if (Lume::prefersDark()) {
        Keycap(label.toStdString(), false, density).paint(painter, frame.topLeft());
        return;
    }
    const LumeFont font = Keycap::font(density);
    QPainterPath shape;
    shape.addRoundedRect(frame, density.capCorner, density.capCorner);
    painter.fillPath(shape, toQColor(withOpacity(Lume::inkPrimary.resolved(), 0.08)));
    painter.setPen(QPen(toQColor(Lume::hairline.resolved()), 1));
    painter.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), density.capCorner - 0.5,
                            density.capCorner - 0.5);
    painter.setPen(toQColor(Lume::inkPrimary.resolved()));
    font.draw(painter, Keycap::labelOrigin(frame, font.width(label), font), label);
}

LumeLabel* wrapped(const QString& value, LumeLabel::Look look, QWidget* parent) {
    auto* label = new LumeLabel(value, look, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

WelcomeView::WelcomeView(std::function<void()> onGrant, QWidget* parent)
    : WelcomeView(std::move(onGrant), Missing{}, parent) {}

WelcomeView::WelcomeView(std::function<void()> onGrant, Missing missing, QWidget* parent)
    : QWidget(parent),
      grant_(new LumeButton(qtText("Open System Settings…"), LumeButton::Kind::primary, this)),
      accessibilityCard_(new LumeCard({}, 12, this)), inputCard_(new LumeCard({}, 12, this)) {
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);

    auto* introduction = new QVBoxLayout;
    introduction->setSpacing(8);
    auto* title = new LumeLabel(qtText("Pellam"), {22, LumeFont::Weight::semibold, Lume::inkPrimary}, this);
    const QString cap = qtText(triggerGlyph);
    const QSizeF capSize = Keycap(cap.toStdString(), false, SheetDensity::regular).size();
    title->setLeading({capSize, 12, false,
                       [cap](QPainter& painter, const QRectF& frame) { paintKeycap(painter, frame, cap); }});
    introduction->addWidget(title);
    introduction->addWidget(wrapped(qtText("Hold Command to see every shortcut in whatever app you're in."),
                                    {13, LumeFont::Weight::regular, Lume::inkSecondary}, this));
    column->addLayout(introduction);

    accessibilityCard_->column()->addWidget(new LumeSectionHeaderView("One permission", accessibilityCard_));
    accessibilityCard_->column()->addWidget(wrapped(
        qtText("Pellam reads the menus of the app in front of you, which macOS calls Accessibility access. "
               "It is the only permission Pellam asks for, and the app can do nothing at all without it."),
        {12.5, LumeFont::Weight::regular, Lume::inkSecondary}, accessibilityCard_));
    grant_->setParent(accessibilityCard_);
    accessibilityCard_->column()->addWidget(grant_, 0, Qt::AlignLeft);
    column->addWidget(accessibilityCard_);
    connect(grant_, &QAbstractButton::clicked, this, [onGrant = std::move(onGrant)] {
        if (onGrant)
            onGrant();
    });

    inputCard_->column()->addWidget(new LumeSectionHeaderView("Keyboard and mouse", inputCard_));
    inputCard_->column()->addWidget(
        wrapped(qtText("This session does not let Pellam read the keyboard and mouse, so it cannot tell when "
                       "you hold the trigger key. Install Pellam's package: its input helper reads them and "
                       "passes on modifier keys, shortcuts and clicks, never what you type."),
                {12.5, LumeFont::Weight::regular, Lume::inkSecondary}, inputCard_));
    column->addWidget(inputCard_);

    auto* privacy =
        wrapped(qtText("Your shortcut data never leaves your Mac. The only connection Pellam makes is a "
                       "weekly update check."),
                {11.5, LumeFont::Weight::regular, Lume::inkTertiary}, this);
    privacy->setLeading(
        {{11, 11}, 8, true, [](QPainter& painter, const QRectF& frame) {
             LumeSymbol{LumeSymbol::Kind::lock, Lume::inkQuaternary.resolved()}.paint(painter, frame);
         }});
    column->addWidget(privacy);
    // Read as the window is built: the first start of an installed copy has just turned it on.
    if (AutostartEntry::forRunningProgram().enabled()) {
        column->addWidget(
            wrapped(qtText("Pellam will start when you log in. You can change this in Settings."),
                    {11.5, LumeFont::Weight::regular, Lume::inkTertiary}, this));
    }
    column->addWidget(wrapped(qtText("This window closes itself the moment access is granted."),
                              {11, LumeFont::Weight::regular, Lume::inkQuaternary}, this));
    column->addStretch(1);
    setMissing(missing);
}

void WelcomeView::setMissing(Missing missing) {
    missing_ = missing;
    // Accessibility granted and the devices there, yet no input: the accessibility card stays, as it
    // did before the devices could be withheld, so the window never stands empty.
    accessibilityCard_->setHidden(!missing.accessibility && missing.input);
    inputCard_->setHidden(!missing.input);
}

} // namespace pellam
