#pragma once

#include <optional>
#include <string>
#include <variant>

#include <QDateTime>
#include <QUrl>

namespace pellam {

// What one update check found: the running version is current, a newer one exists, or the check failed.
class UpdateOutcome {
public:
    struct UpToDate {
        std::string version; // the running version
    };
    struct Available {
        std::string version; // as the user reads it
        std::optional<QDateTime> date;
        QUrl notes; // empty when the feed names no notes page
    };
    struct Failure {
        enum class Kind {
            insecureAddress,    // not https (nor http on this computer), also after a redirect
            unreachable,        // no network, no such host, connection refused
            timedOut,           // no complete answer in time
            serverError,        // an HTTP error status
            insecureConnection, // the TLS handshake or certificate failed
            malformedFeed,      // not a feed, too large, or no release in it
            unknownVersion,     // this build does not know its own version
        };
        Kind kind;
        std::string message; // for the log, in English
    };

    UpdateOutcome(UpToDate value) : value_(std::move(value)) {}
    UpdateOutcome(Available value) : value_(std::move(value)) {}
    UpdateOutcome(Failure value) : value_(std::move(value)) {}

    const UpToDate* upToDate() const { return std::get_if<UpToDate>(&value_); }
    const Available* available() const { return std::get_if<Available>(&value_); }
    const Failure* failure() const { return std::get_if<Failure>(&value_); }

private:
    std::variant<UpToDate, Available, Failure> value_;
};

} // namespace pellam
