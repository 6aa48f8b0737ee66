#include "update/PellamUpdater.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QLabel>

#include "Log.h"
#include "desktop/support/EventLoop.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeSettingsStore.h"
#include "support/LoopbackHttpServer.h"
#include "support/ShippedTables.h"

namespace pellam {
namespace {

using namespace std::chrono_literals;
using Response = test::LoopbackHttpServer::Response;

constexpr double day = 86'400;

QByteArray appcast(const std::string& version) {
    return QByteArray::fromStdString(
        R"(<rss xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle"><channel><item><sparkle:version>)" +
        version + "</sparkle:version></item></channel></rss>");
}

class LineSink : public platform::LogSink {
public:
    explicit LineSink(std::vector<std::string>& lines) : lines_(lines) {}
    bool isEnabled(platform::LogLevel) const override { return true; }
    void write(platform::LogLevel, std::string_view, std::string_view, std::string_view message) override {
        lines_.emplace_back(message);
    }

private:
    std::vector<std::string>& lines_;
};

class PellamUpdaterTest : public testing::Test {
protected:
    PellamUpdaterTest() {
        Log::setSink(std::make_unique<LineSink>(logged));
        server.serve("/appcast.xml", {200, appcast("1.4"), {}, false});
        settings.set(std::string(UpdateController::feedKey),
                     server.url("/appcast.xml").toString().toStdString());
    }
    ~PellamUpdaterTest() override {
        updater.reset();
        Log::setSink(nullptr);
    }

    PellamUpdater& make(bool installed = true) {
        PellamUpdater::Options options;
        options.currentVersion = "1.4.0";
        options.clock = clock.clock();
        options.installed = [installed] { return installed; };
        options.timeout = 300ms;
        options.startDelay = 0ms;
        options.recheck = 20ms;
        options.openUrl = [](const QUrl&) { return true; };
        updater.reset(); // the one before goes first, as at a restart
        updater = std::make_unique<PellamUpdater>(settings, options);
        return *updater;
    }

    void storeLastCheck(double secondsAgo) {
        settings.set(std::string(PellamUpdater::lastCheckKey), clock.now().unix() - secondsAgo);
    }
    std::optional<double> lastCheck() const {
        return settings.number(std::string(PellamUpdater::lastCheckKey));
    }

    // Long enough for any timer of the schedule to have fired several times.
    static void settle() {
        test::waitUntil([] { return false; }, 0.2);
    }

    std::vector<std::string> logged;
    test::ShippedTables tables;
    platform::FakeClock clock;
    platform::FakeSettingsStore settings;
    test::LoopbackHttpServer server;
    std::unique_ptr<PellamUpdater> updater;
};

TEST_F(PellamUpdaterTest, ChecksByItselfOnlyWhenAWeekHasPassed) {
    struct Case {
        const char* name;
        std::optional<double> lastCheckAgo;
        bool checks;
    };
    for (const auto& [name, ago, checks] :
         {Case{"never checked", std::nullopt, true}, Case{"checked yesterday", day, false},
          Case{"checked almost a week ago", 7 * day - 60, false},
          Case{"checked over a week ago", 7 * day + 60, true},
          Case{"checked in the future", -3 * day, true}}) {
        if (ago) {
            storeLastCheck(*ago);
        } else {
            settings.remove(std::string(PellamUpdater::lastCheckKey));
        }
        const auto before = server.requests().size();
        make().start();
        if (checks) {
            EXPECT_TRUE(test::waitUntil([&] { return lastCheck() == clock.now().unix(); })) << name;
        }
        settle();
        EXPECT_EQ(server.requests().size() - before, checks ? 1U : 0U) << name;
    }
}

TEST_F(PellamUpdaterTest, ARestartDoesNotCheckEarlyButTheWeekStillEnds) {
    make().start();
    ASSERT_TRUE(test::waitUntil([&] { return server.requests().size() == 1; }));
    ASSERT_TRUE(test::waitUntil([&] { return !updater->controller().checking(); }));

    clock.advance(2 * day);
    make().start(); // a restart two days later
    settle();
    EXPECT_EQ(server.requests().size(), 1U);

    // The program keeps running past the week: the schedule notices on its own.
    clock.advance(5 * day + 60);
    ASSERT_TRUE(test::waitUntil([&] { return server.requests().size() == 2; }));
    settle();
    EXPECT_EQ(server.requests().size(), 2U);
}

TEST_F(PellamUpdaterTest, OutsideAnInstalledCopyNothingIsScheduled) {
    auto& updates = make(false);
    updates.start();
    settle();
    EXPECT_FALSE(updates.started());
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(lastCheck());

    // The user can still ask.
    updates.checkForUpdates();
    ASSERT_TRUE(
        test::waitUntil([&] { return updates.window()->message().text() == "Pellam is up to date."; }));
}

TEST_F(PellamUpdaterTest, AutomaticChecksShowOnlyANewerVersion) {
    make().start();
    ASSERT_TRUE(test::waitUntil([&] { return lastCheck().has_value(); }));
    EXPECT_EQ(updater->window(), nullptr); // up to date: nothing to show

    server.serve("/appcast.xml", {200, "<html>Portal login</html>", {}, false});
    clock.advance(8 * day);
    ASSERT_TRUE(
        test::waitUntil([&] { return server.requests().size() == 2 && !updater->controller().checking(); }));
    EXPECT_EQ(updater->window(), nullptr); // a failure goes to the log only
    EXPECT_NE(std::find_if(logged.begin(), logged.end(),
                           [](const std::string& line) { return line.starts_with("update check failed: "); }),
              logged.end());

    server.serve("/appcast.xml", {200, appcast("1.5"), {}, false});
    clock.advance(8 * day);
    ASSERT_TRUE(test::waitUntil([&] { return updater->window() && updater->window()->isVisible(); }));
    EXPECT_EQ(updater->window()->message().text(), "Pellam 1.5 is available.");
}

TEST_F(PellamUpdaterTest, TheUsersCheckShowsProgressThenTheOutcome) {
    server.serve("/appcast.xml", {200, appcast("2.0"), {}, false});
    auto& updates = make(false);
    updates.checkForUpdates();
    ASSERT_NE(updates.window(), nullptr);
    EXPECT_TRUE(updates.window()->isVisible());
    EXPECT_EQ(updates.window()->message().text(), "Checking for updates…");
    ASSERT_TRUE(
        test::waitUntil([&] { return updates.window()->message().text() == "Pellam 2.0 is available."; }));

    // Asked twice while the answer is on its way: one request, one window.
    updates.window()->hide();
    updates.checkForUpdates();
    updates.checkForUpdates();
    ASSERT_TRUE(test::waitUntil([&] { return !updates.controller().checking(); }));
    EXPECT_EQ(server.requests().size(), 2U);
    EXPECT_TRUE(updates.window()->isVisible());

    // A user's check that fails says so in the window.
    settings.set(std::string(UpdateController::feedKey),
                 std::string("http://updates.example.com/appcast.xml"));
    updates.checkForUpdates();
    EXPECT_EQ(updates.window()->message().text(),
              "The update check failed: The update address is not a secure (https) address.");
}

} // namespace
} // namespace pellam
