#pragma once

#include "L10n.h"
#include "LocalizedText.h"

#include <QString>

namespace pellam {

// A text of the program in the interface language, for Qt.
inline QString qtText(const LocalizedText& value) {
    return QString::fromStdString(L10n::string(value));
}

} // namespace pellam
