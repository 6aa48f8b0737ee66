#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include <QRectF>
#include <QSizeF>
#include <QString>

#include "KeyCombo.h"

class QPainter;

namespace pellam {

// The coach's toast: an icon, the command's title over a caption, and the command's shortcut as key
// caps. Measured once at construction, so size() is the fitting size and paint() only draws. The texts
// are looked up at construction too, in the language chosen at that moment.
class NudgeView {
public:
    // A command the user keeps picking by mouse; `count` picks in the last seven days.
    struct Teach {
        bool operator==(const Teach&) const = default;
        std::int64_t count = 0;
    };
    // A taught command was just used by its shortcut.
    struct Graduated {
        bool operator==(const Graduated&) const = default;
    };
    using Kind = std::variant<Teach, Graduated>;

    NudgeView(std::string title, KeyCombo combo, Kind kind);

    const std::string& title() const { return title_; }
    const KeyCombo& combo() const { return combo_; }
    const Kind& kind() const { return kind_; }
    bool isGraduated() const { return std::holds_alternative<Graduated>(kind_); }

    // The line under the title.
    const std::string& caption() const { return caption_; }
    // What a screen reader reads for the toast as a whole.
    const std::string& accessibleLabel() const { return accessibleLabel_; }
    // What is spoken when the toast appears: the title and the shortcut in words, for both kinds.
    const std::string& announcement() const { return announcement_; }

    // The toast's size in points.
    QSizeF size() const { return size_; }
    // Where the key caps are drawn.
    QRectF capsFrame() const { return capsFrame_; }
    // Draws the toast with its top-left corner at (0, 0).
    void paint(QPainter& painter) const;

private:
    std::string title_;
    KeyCombo combo_;
    Kind kind_;
    std::string caption_;
    std::string accessibleLabel_;
    std::string announcement_;
    QString shownTitle_; // cut with an ellipsis when very long
    QSizeF size_;
    QRectF iconFrame_;
    QPointF titleBaseline_;
    QPointF captionBaseline_;
    QRectF capsFrame_;
};

} // namespace pellam
