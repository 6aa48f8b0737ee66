#pragma once

#include <string>

#include <QPointF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace pellam {

// The small upper-case caption above a group of settings.
class LumeSectionHeader {
public:
    // `text` is the English text, translated on construction.
    explicit LumeSectionHeader(std::string text);

    // The caption as shown: translated and upper-cased.
    const QString& shown() const { return shown_; }
    QSizeF size() const;
    void paint(QPainter& painter, QPointF origin) const;

    std::string text;

private:
    QString shown_;
};

} // namespace pellam
