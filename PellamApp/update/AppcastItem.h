#pragma once

#include <optional>
#include <string>

#include <QDateTime>
#include <QUrl>

#include "update/Version.h"

namespace pellam {

// One release as an update feed lists it.
struct AppcastItem {
    Version version;          // compared with the running program's version
    std::string shownVersion; // the version as the user reads it ("shortVersionString", else `version`)
    std::string title;
    std::optional<QDateTime> date;
    QUrl notes; // the release notes page, empty when the item names none
};

} // namespace pellam
