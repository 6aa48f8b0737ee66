#pragma once

#include <functional>
#include <initializer_list>

#include <QLabel>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include "Lume.h"
#include "LumeFont.h"

class QPainter;
class QTextLayout;

namespace pellam {

// A text of the windows: the system font at its exact (often fractional) size in an adaptive ink,
// on one line or wrapped to the width it is given. Qt would round a label's font to whole pixels, so
// the text is drawn through LumeFont; it stays a QLabel so screen readers read it as text.
class LumeLabel : public QLabel {
    Q_OBJECT

public:
    struct Look {
        double size = 12.5;
        LumeFont::Weight weight = LumeFont::Weight::regular;
        Lume::AdaptiveColor ink = Lume::inkPrimary;
    };

    // A drawing before the text (a symbol, a key cap), left out of what screen readers see. It sits
    // centred on the first line, or with `top` at the top of the text.
    struct Leading {
        QSizeF size;
        double spacing = 8;
        bool top = false;
        std::function<void(QPainter&, const QRectF&)> paint;
    };

    LumeLabel(const QString& text, Look look, QWidget* parent = nullptr);

    const Look& look() const { return look_; }
    void setLeading(Leading leading);
    // Space above the text, to line up the first baselines of texts side by side.
    void setTopInset(double inset);
    // From the top of the label to the first line's baseline.
    double firstBaseline() const;
    // Gives every label the top inset that puts its first baseline level with the lowest one.
    static void alignFirstBaselines(std::initializer_list<LumeLabel*> labels);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return wordWrap(); }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double leadingWidth() const;
    // The text laid out in lines of at most `width` points (unbounded when not wrapped).
    void layOut(QTextLayout& layout, double width) const;
    double textHeight(double width) const;

    Look look_;
    LumeFont font_;
    Leading leading_;
    double topInset_ = 0;
};

} // namespace pellam
