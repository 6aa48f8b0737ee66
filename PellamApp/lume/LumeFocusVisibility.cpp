#include "LumeFocusVisibility.h"

#include <QFocusEvent>

namespace pellam {

bool LumeFocusVisibility::observe(const QEvent& event) {
    const bool before = visible_;
    switch (event.type()) {
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<const QFocusEvent&>(event).reason();
        visible_ = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                   reason == Qt::ShortcutFocusReason;
        break;
    }
    case QEvent::FocusOut:
        visible_ = false;
        break;
    case QEvent::KeyPress:
        visible_ = true;
        break;
    default:
        break;
    }
    return visible_ != before;
}

} // namespace pellam
