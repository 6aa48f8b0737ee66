#include "update/UpdateController.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <QNetworkAccessManager>

#include "desktop/support/EventLoop.h"
#include "platform/fake/FakeSettingsStore.h"
#include "support/LoopbackHttpServer.h"
#include "update/AppcastParser.h"

namespace pellam {
namespace {

using Kind = UpdateOutcome::Failure::Kind;
using Response = test::LoopbackHttpServer::Response;

QByteArray appcast(const std::string& version, const std::string& notes = "https://pellam.org/notes") {
    return QByteArray::fromStdString(
        R"(<?xml version="1.0"?><rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle">)"
        "<channel><item><title>Pellam " +
        version + "</title><pubDate>Mon, 06 May 2024 09:00:00 +0000</pubDate><sparkle:version>" + version +
        "</sparkle:version><sparkle:releaseNotesLink>" + notes +
        "</sparkle:releaseNotesLink></item></channel></rss>");
}

// Counts the requests it is asked to make.
class CountingNetwork : public QNetworkAccessManager {
public:
    int made = 0;

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request,
                                 QIODevice* data) override {
        ++made;
        return QNetworkAccessManager::createRequest(operation, request, data);
    }
};

class UpdateControllerTest : public testing::Test {
protected:
    UpdateController& controller(const QUrl& feed) {
        settings.set(std::string(UpdateController::feedKey), feed.toString().toStdString());
        controller_.emplace(settings,
                            UpdateController::Options{"1.4.0", std::chrono::milliseconds(300), &network});
        return *controller_;
    }

    // Runs one check to its end.
    std::optional<UpdateOutcome> check(const QUrl& feed) {
        std::optional<UpdateOutcome> outcome;
        controller(feed).check([&outcome](const UpdateOutcome& result) { outcome = result; });
        test::waitUntil([&] { return outcome.has_value(); }, 10);
        return outcome;
    }

    platform::FakeSettingsStore settings;
    test::LoopbackHttpServer server;
    CountingNetwork network;
    std::optional<UpdateController> controller_;
};

TEST_F(UpdateControllerTest, NewerVersionComesWithItsDateAndNotes) {
    server.serve("/appcast.xml", {200, appcast("1.5"), {{"Content-Type", "application/rss+xml"}}, false});
    const auto outcome = check(server.url("/appcast.xml"));
    ASSERT_TRUE(outcome && outcome->available());
    EXPECT_EQ(outcome->available()->version, "1.5");
    EXPECT_EQ(outcome->available()->notes, QUrl("https://pellam.org/notes"));
    ASSERT_TRUE(outcome->available()->date);
    EXPECT_EQ(outcome->available()->date->toUTC(), QDateTime(QDate(2024, 5, 6), QTime(9, 0), Qt::UTC));
}

struct Answer {
    const char* name;
    Response response;
    std::optional<Kind> failure; // absent: up to date
};

class UpdateControllerAnswer : public UpdateControllerTest, public testing::WithParamInterface<Answer> {};

TEST_P(UpdateControllerAnswer, EndsAsTheServerAnswered) {
    server.serve("/appcast.xml", GetParam().response);
    const auto outcome = check(server.url("/appcast.xml"));
    ASSERT_TRUE(outcome);
    if (!GetParam().failure) {
        ASSERT_TRUE(outcome->upToDate());
        EXPECT_EQ(outcome->upToDate()->version, "1.4.0");
        return;
    }
    ASSERT_TRUE(outcome->failure());
    EXPECT_EQ(outcome->failure()->kind, *GetParam().failure) << outcome->failure()->message;
    EXPECT_FALSE(outcome->failure()->message.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, UpdateControllerAnswer,
    testing::Values(
        Answer{"SameVersion", {200, appcast("1.4"), {}, false}, std::nullopt},
        Answer{"OlderVersion", {200, appcast("1.3.9"), {}, false}, std::nullopt},
        Answer{"MalformedFeed", {200, "<rss><channel><item>", {}, false}, Kind::malformedFeed},
        Answer{"HtmlErrorPage", {200, "<html>Sign in to continue</html>", {}, false}, Kind::malformedFeed},
        Answer{"TooLarge",
               {200, appcast("9.0") + QByteArray(AppcastParser::maximumBytes, ' '), {}, false},
               Kind::malformedFeed},
        Answer{"NotFound", {404, "gone", {}, false}, Kind::serverError},
        Answer{"ServerFailure", {503, appcast("9.0"), {}, false}, Kind::serverError},
        Answer{"NeverAnswers", {200, {}, {}, true}, Kind::timedOut}),
    [](const testing::TestParamInfo<Answer>& info) { return info.param.name; });

TEST_F(UpdateControllerTest, FollowsRedirectsOnThisComputerButNotOntoPlainHttpElsewhere) {
    server.serve("/appcast.xml", {200, appcast("1.5"), {}, false});
    server.serve("/moved", {301, {}, {{"Location", "/appcast.xml"}}, false});
    server.serve("/away", {302, {}, {{"Location", "http://updates.example.com/appcast.xml"}}, false});

    const auto followed = check(server.url("/moved"));
    ASSERT_TRUE(followed && followed->available());
    EXPECT_EQ(followed->available()->version, "1.5");

    const auto refused = check(server.url("/away"));
    ASSERT_TRUE(refused && refused->failure());
    EXPECT_EQ(refused->failure()->kind, Kind::insecureAddress);
}

TEST_F(UpdateControllerTest, NoServerMeansUnreachable) {
    QUrl closed;
    {
        test::LoopbackHttpServer gone;
        closed = gone.url("/appcast.xml");
    }
    const auto outcome = check(closed);
    ASSERT_TRUE(outcome && outcome->failure());
    EXPECT_EQ(outcome->failure()->kind, Kind::unreachable);
}

TEST_F(UpdateControllerTest, RefusesUnsafeAddressesWithoutConnecting) {
    for (const char* address : {"http://updates.example.com/appcast.xml", "ftp://127.0.0.1/appcast.xml",
                                "file:///etc/hostname", "not an address"}) {
        const auto outcome = check(QUrl(address));
        ASSERT_TRUE(outcome && outcome->failure()) << address;
        EXPECT_EQ(outcome->failure()->kind, Kind::insecureAddress) << address;
    }
    EXPECT_EQ(network.made, 0);
}

TEST_F(UpdateControllerTest, ASecondCheckWhileOneIsUnderWayJoinsIt) {
    server.serve("/appcast.xml", {200, appcast("1.5"), {}, false});
    auto& updates = controller(server.url("/appcast.xml"));
    std::vector<std::string> seen;
    const auto record = [&seen](const UpdateOutcome& outcome) {
        seen.push_back(outcome.available() ? outcome.available()->version : "other");
    };
    updates.check(record);
    updates.check(record);
    ASSERT_TRUE(test::waitUntil([&] { return seen.size() == 2; }, 10));
    EXPECT_EQ(seen, (std::vector<std::string>{"1.5", "1.5"}));
    EXPECT_EQ(network.made, 1);
    EXPECT_EQ(server.requests().size(), 1U);

    // Once it is over, the next check asks again.
    updates.check(record);
    ASSERT_TRUE(test::waitUntil([&] { return seen.size() == 3; }, 10));
    EXPECT_EQ(server.requests().size(), 2U);
}

TEST_F(UpdateControllerTest, ABuildWithoutAVersionDoesNotClaimAnUpdate) {
    server.serve("/appcast.xml", {200, appcast("1.5"), {}, false});
    settings.set(std::string(UpdateController::feedKey), server.url("/appcast.xml").toString().toStdString());
    UpdateController unversioned(settings, {"", std::chrono::milliseconds(300), &network});
    std::optional<UpdateOutcome> outcome;
    unversioned.check([&outcome](const UpdateOutcome& result) { outcome = result; });
    ASSERT_TRUE(outcome && outcome->failure());
    EXPECT_EQ(outcome->failure()->kind, Kind::unknownVersion);
    EXPECT_EQ(network.made, 0);
}

} // namespace
} // namespace pellam
