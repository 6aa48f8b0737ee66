#include "UpdateController.h"

#include <QNetworkAccessManager>

#include "update/AppcastParser.h"
#include "update/FeedAddress.h"
#include "update/Version.h"

namespace pellam {
namespace {

using Failure = UpdateOutcome::Failure;
using Kind = Failure::Kind;

} // namespace

UpdateController::UpdateController(platform::SettingsStore& settings, Options options)
    : settings_(settings), options_(std::move(options)) {
    settings_.registerDefaults({{std::string(feedKey), std::string(defaultFeed)}});
}

UpdateController::~UpdateController() = default;

QNetworkAccessManager& UpdateController::network() {
    if (options_.network) {
        return *options_.network;
    }
    // Made by the first check, not at start-up: most runs never check.
    if (!ownNetwork_) {
        ownNetwork_ = std::make_unique<QNetworkAccessManager>();
    }
    return *ownNetwork_;
}

void UpdateController::check(Done done) {
    waiting_.push_back(std::move(done));
    if (download_) {
        return;
    }
    if (!Version::parse(options_.currentVersion)) {
        finish(Failure{Kind::unknownVersion, "this build has no version to compare"});
        return;
    }
    const QString text = QString::fromStdString(settings_.string(std::string(feedKey)).value_or(""));
    const auto address = FeedAddress::accepted(text);
    if (!address) {
        finish(
            Failure{Kind::insecureAddress, "refused the update feed address \"" + text.toStdString() + "\""});
        return;
    }
    download_ =
        std::make_unique<FeedDownload>(network(), *address, options_.timeout, AppcastParser::maximumBytes,
                                       [this](FeedDownload::Result result) {
                                           // Called from the download's own signal: let it
                                           // unwind before it goes.
                                           download_.release()->deleteLater();
                                           if (const auto* failure = std::get_if<Failure>(&result)) {
                                               finish(*failure);
                                           } else {
                                               finish(judge(std::get<QByteArray>(result)));
                                           }
                                       });
}

UpdateOutcome UpdateController::judge(const QByteArray& feed) const {
    const auto newest = AppcastParser::newest(feed);
    if (!newest) {
        return Failure{Kind::malformedFeed, "the update feed lists no release that can be read"};
    }
    const auto current = Version::parse(options_.currentVersion);
    if (newest->version <= *current) {
        return UpdateOutcome::UpToDate{options_.currentVersion};
    }
    return UpdateOutcome::Available{newest->shownVersion, newest->date, newest->notes};
}

void UpdateController::finish(const UpdateOutcome& outcome) {
    // A waiter may start the next check; it starts afresh.
    auto waiting = std::exchange(waiting_, {});
    for (const auto& done : waiting) {
        done(outcome);
    }
}

} // namespace pellam
