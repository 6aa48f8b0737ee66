#pragma once

#include <optional>

#include <QString>
#include <QUrl>

namespace pellam {

// Which addresses the update check may fetch: https anywhere, plain http only on this computer (where no
// one else can read or alter the answer).
class FeedAddress {
public:
    // The address to fetch, or absent when the text is not an acceptable address.
    static std::optional<QUrl> accepted(const QString& text);
    static bool isAcceptable(const QUrl& address);
    // A redirect keeps the rules above and never leaves https for http.
    static bool mayRedirect(const QUrl& from, const QUrl& to);
    // 127.0.0.0/8, ::1 or "localhost".
    static bool isLoopback(const QUrl& address);
};

} // namespace pellam
