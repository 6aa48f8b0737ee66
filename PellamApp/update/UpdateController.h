#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SettingsStore.h"
#include "update/FeedDownload.h"
#include "update/UpdateOutcome.h"

class QNetworkAccessManager;

namespace pellam {

// One update check: fetch the feed named in the settings, find its newest release and compare it with the
// running version. Only the feed is fetched; nothing it names is downloaded or run.
class UpdateController {
public:
    using Done = std::function<void(const UpdateOutcome&)>;

    static constexpr std::string_view feedKey = "updateFeedURL";
    // No feed is published there yet: until one is, checks end with "could not be reached".
    static constexpr std::string_view defaultFeed = "https://updates.pellam.org/appcast.xml";

    struct Options {
        std::string currentVersion;
        std::chrono::milliseconds timeout{10'000};
        // The manager to fetch with (it must outlive the controller); the controller's own when null.
        QNetworkAccessManager* network = nullptr;
    };

    // Registers the feed address's fallback.
    UpdateController(platform::SettingsStore& settings, Options options);
    ~UpdateController();
    UpdateController(const UpdateController&) = delete;
    UpdateController& operator=(const UpdateController&) = delete;

    // Checks and calls `done` with the outcome: at once when the check cannot start, else from the event
    // loop. A check asked for while one is under way gets the same outcome, without a second request.
    void check(Done done);
    bool checking() const { return download_ != nullptr; }

private:
    void finish(const UpdateOutcome& outcome);
    UpdateOutcome judge(const QByteArray& feed) const;
    // The given manager, else one of its own made on first use.
    QNetworkAccessManager& network();

    platform::SettingsStore& settings_;
    Options options_;
    std::unique_ptr<QNetworkAccessManager> ownNetwork_;
    std::unique_ptr<FeedDownload> download_;
    std::vector<Done> waiting_;
};

} // namespace pellam
