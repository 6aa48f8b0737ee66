#include "FeedDownload.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "update/FeedAddress.h"

namespace pellam {
namespace {

using Kind = UpdateOutcome::Failure::Kind;

constexpr int maximumRedirects = 5;

Kind kindOf(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::SslHandshakeFailedError:
        return Kind::insecureConnection;
    case QNetworkReply::InsecureRedirectError:
        return Kind::insecureAddress;
    case QNetworkReply::TimeoutError:
        return Kind::timedOut;
    case QNetworkReply::TooManyRedirectsError:
        return Kind::serverError;
    default:
        return Kind::unreachable;
    }
}

} // namespace

FeedDownload::FeedDownload(QNetworkAccessManager& network, const QUrl& address,
                           std::chrono::milliseconds timeout, qsizetype limit,
                           std::function<void(Result)> done)
    : limit_(limit), done_(std::move(done)) {
    QNetworkRequest request(address);
    // Every hop is checked against the feed rules, not just "no less safe": an http feed on this computer
    // must not be sent on to http elsewhere.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(maximumRedirects);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    reply_.reset(network.get(request));
    // The reply's lifetime is ours, not the manager's.
    reply_->setParent(nullptr);

    QObject::connect(reply_.get(), &QNetworkReply::redirected, this, [this](const QUrl& target) {
        const QUrl from = reply_->url();
        const QUrl to = from.resolved(target);
        if (FeedAddress::mayRedirect(from, to)) {
            emit reply_->redirectAllowed();
        } else {
            refusedTarget_ = to;
            stop(Stop::refusedRedirect);
        }
    });
    QObject::connect(reply_.get(), &QNetworkReply::metaDataChanged, this, [this] {
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limit_) {
            stop(Stop::tooLarge);
        }
    });
    QObject::connect(reply_.get(), &QNetworkReply::readyRead, this, [this] { readAvailable(); });
    QObject::connect(reply_.get(), &QNetworkReply::finished, this, [this] { finished(); });

    // A whole-answer deadline: a server that trickles bytes must not keep the check open.
    deadline_.setSingleShot(true);
    QObject::connect(&deadline_, &QTimer::timeout, this, [this] { stop(Stop::timedOut); });
    deadline_.start(timeout);
}

FeedDownload::~FeedDownload() {
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
    }
}

void FeedDownload::readAvailable() {
    if (stopped_ != Stop::none) {
        return;
    }
    body_.append(reply_->read(limit_ + 1 - body_.size()));
    if (body_.size() > limit_) {
        stop(Stop::tooLarge);
    }
}

void FeedDownload::stop(Stop reason) {
    if (stopped_ != Stop::none || !reply_->isRunning()) {
        return;
    }
    stopped_ = reason;
    reply_->abort();
}

void FeedDownload::finished() {
    deadline_.stop();
    readAvailable();
    // `done` may end this object's life (later, through deleteLater); nothing is touched after it.
    auto done = std::move(done_);
    if (done) {
        done(result());
    }
}

FeedDownload::Result FeedDownload::result() const {
    using Failure = UpdateOutcome::Failure;
    switch (stopped_) {
    case Stop::timedOut:
        return Failure{Kind::timedOut, "no complete answer from the update server in time"};
    case Stop::tooLarge:
        return Failure{Kind::malformedFeed,
                       "the update feed is larger than " + std::to_string(limit_) + " bytes"};
    case Stop::refusedRedirect:
        return Failure{Kind::insecureAddress,
                       "refused a redirect to " + refusedTarget_.toDisplayString().toStdString()};
    case Stop::none:
        break;
    }
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400 || (status >= 300 && reply_->error() == QNetworkReply::NoError)) {
        return Failure{Kind::serverError, "the update server answered HTTP " + std::to_string(status)};
    }
    if (reply_->error() != QNetworkReply::NoError) {
        return Failure{kindOf(reply_->error()), reply_->errorString().toStdString()};
    }
    return body_;
}

} // namespace pellam
