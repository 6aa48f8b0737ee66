#pragma once

#include <QWidget>

namespace pellam {

// The hairline between groups of a card: one point of the primary label colour at opacity 0.11, across
// the whole width.
class LumeDivider : public QWidget {
    Q_OBJECT

public:
    explicit LumeDivider(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {1, 1}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace pellam
