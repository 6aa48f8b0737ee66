#pragma once

#include <variant>

#include <QPushButton>
#include <QVariantAnimation>

#include "LumeFocusVisibility.h"
#include "LumePrimaryButtonStyle.h"
#include "LumeSecondaryButtonStyle.h"

namespace pellam {

// A push button drawn with the Lume button styles: hover, press, disabled and the focus ring while it
// has keyboard focus. Tab reaches it; Space, Enter and Return press it. The face sits inside the widget
// with room around it for the focus ring.
class LumeButton : public QPushButton {
    Q_OBJECT

public:
    enum class Kind { primary, secondary, destructive };
    using State = LumePrimaryButtonStyle::State;

    LumeButton(const QString& text, Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    State state() const;
    // Where the button is drawn inside the widget.
    QRectF face() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    // Starts the fade from what is shown to the current state.
    void stateChanged();
    void paintState(QPainter& painter, const State& state) const;

    Kind kind_;
    std::variant<LumePrimaryButtonStyle, LumeSecondaryButtonStyle> style_;
    LumeFocusVisibility focus_;
    bool hovered_ = false;
    State shown_;
    State from_;
    QVariantAnimation transition_;
};

} // namespace pellam
