#include "FeedAddress.h"

#include <QHostAddress>

namespace pellam {

std::optional<QUrl> FeedAddress::accepted(const QString& text) {
    const QUrl address(text.trimmed(), QUrl::StrictMode);
    if (!isAcceptable(address)) {
        return std::nullopt;
    }
    return address;
}

bool FeedAddress::isAcceptable(const QUrl& address) {
    if (!address.isValid() || address.host().isEmpty()) {
        return false;
    }
    const QString scheme = address.scheme().toLower();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopback(address));
}

bool FeedAddress::mayRedirect(const QUrl& from, const QUrl& to) {
    if (!isAcceptable(to)) {
        return false;
    }
    return from.scheme().toLower() != QLatin1String("https") ||
           to.scheme().toLower() == QLatin1String("https");
}

bool FeedAddress::isLoopback(const QUrl& address) {
    const QString host = address.host().toLower();
    if (host == QLatin1String("localhost")) {
        return true;
    }
    const QHostAddress ip(host);
    return !ip.isNull() && ip.isLoopback();
}

} // namespace pellam
