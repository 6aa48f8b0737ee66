#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <variant>

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include "update/UpdateOutcome.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace pellam {

// One GET of the update feed. Follows only redirects the feed rules allow, gives up when the whole answer
// has not arrived within the timeout, and stops reading past the size limit. `done` is called once, from
// the event loop, unless the download is destroyed first (which aborts it). The manager must outlive it.
class FeedDownload : public QObject {
public:
    using Result = std::variant<QByteArray, UpdateOutcome::Failure>;

    FeedDownload(QNetworkAccessManager& network, const QUrl& address, std::chrono::milliseconds timeout,
                 qsizetype limit, std::function<void(Result)> done);
    ~FeedDownload() override;
    FeedDownload(const FeedDownload&) = delete;
    FeedDownload& operator=(const FeedDownload&) = delete;

private:
    enum class Stop { none, timedOut, tooLarge, refusedRedirect };

    void readAvailable();
    void stop(Stop reason);
    void finished();
    Result result() const;

    std::unique_ptr<QNetworkReply> reply_;
    QTimer deadline_;
    QByteArray body_;
    qsizetype limit_;
    Stop stopped_ = Stop::none;
    QUrl refusedTarget_;
    std::function<void(Result)> done_;
};

} // namespace pellam
