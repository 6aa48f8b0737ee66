#pragma once

#include <string>

#include <QWidget>

#include "LumeSectionHeader.h"

namespace pellam {

// A section header as a widget: the small upper-case caption, which screen readers meet as a heading
// named by the translated text as written (not upper-cased, which some would spell out).
class LumeSectionHeaderView : public QWidget {
    Q_OBJECT

public:
    // `text` is the English text; it is translated here.
    explicit LumeSectionHeaderView(std::string text, QWidget* parent = nullptr);

    const LumeSectionHeader& header() const { return header_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LumeSectionHeader header_;
};

} // namespace pellam
