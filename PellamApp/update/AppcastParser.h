#pragma once

#include <optional>

#include <QByteArray>

#include "update/AppcastItem.h"

namespace pellam {

// Reads an update feed: an RSS channel whose items describe releases, with the version in a
// `sparkle:version` element or in the same attribute of the item's `<enclosure>`.
class AppcastParser {
public:
    // Feeds are a few kilobytes; anything much larger is not one.
    static constexpr qsizetype maximumBytes = 1 << 20;

    // The item with the highest version; absent when the feed is not well-formed XML, is not RSS, is larger
    // than maximumBytes or lists no item with a version. Items meant for a test channel are left out.
    static std::optional<AppcastItem> newest(const QByteArray& feed);
};

} // namespace pellam
