#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QString>

class QPainter;

namespace pellam {

// The system font at a size in points, where one point is one device-independent pixel, with
// measuring and drawing at exactly that size. Qt rounds font sizes to whole pixels, so a fractional
// size is set up as a whole multiple and drawn scaled down by the same factor.
class LumeFont {
public:
    enum class Weight { regular, medium, semibold, bold };

    // `tracking` is extra space after every character, in points.
    explicit LumeFont(double size, Weight weight = Weight::regular, double tracking = 0);

    double size() const { return size_; }
    double ascent() const { return metrics_.ascent() * scale_; }
    double descent() const { return metrics_.descent() * scale_; }
    // Of one line: ascent plus descent.
    double height() const { return metrics_.height() * scale_; }
    double width(const QString& text) const { return metrics_.horizontalAdvance(text) * scale_; }
    // The text cut at the end with an ellipsis so that it is at most `width` wide.
    QString elided(const QString& text, double width) const;

    // A line shaped once, to be measured and drawn any number of times.
    struct Shaped {
        QList<QGlyphRun> runs;
        double width = 0;      // in points
        double lineAscent = 0; // in the drawn font's units
    };
    Shaped shape(const QString& text) const;

    // Draws one line with its baseline starting at `baseline`.
    void draw(QPainter& painter, QPointF baseline, const QString& text) const;

    // For drawing many texts: set the painter up once with `enter` (it saves the painter's state and
    // `leave` restores it), then draw each with drawAt.
    void enter(QPainter& painter) const;
    void drawAt(QPainter& painter, QPointF baseline, const Shaped& text) const;
    static void leave(QPainter& painter);

    // The Qt font that is drawn, and the factor it is drawn at.
    const QFont& font() const { return font_; }
    double scale() const { return scale_; }

private:
    double size_;
    double scale_ = 1;
    QFont font_;
    QFontMetricsF metrics_;
};

} // namespace pellam
