#pragma once

#include <QWidget>

#include "LumeCardModifier.h"

class QVBoxLayout;

namespace pellam {

// A card holding a column of content: the card surface of LumeCardModifier behind it, the modifier's
// padding around it and `spacing` between its items.
class LumeCard : public QWidget {
    Q_OBJECT

public:
    explicit LumeCard(LumeCardModifier modifier = {}, double spacing = 12, QWidget* parent = nullptr);

    const LumeCardModifier& modifier() const { return modifier_; }
    QVBoxLayout* column() const { return column_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LumeCardModifier modifier_;
    QVBoxLayout* column_;
};

} // namespace pellam
