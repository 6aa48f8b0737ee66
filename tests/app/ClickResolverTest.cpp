#include "coach/ClickResolver.h"

#include "desktop/support/EventLoop.h"
#include "platform/fake/FakeAccessibility.h"
#include "support/ForwardingAccessibility.h"
#include "support/ScrapeServiceFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pellam {
namespace {

using namespace platform;
using test::ForwardingAccessibility;
using test::waitUntil;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

constexpr auto editorID = "org.example.Editor";
constexpr auto viewerID = "org.example.Viewer";

// The fake backend with a gate in front of the hit test, to hold a hit test the way an application that
// stops answering does. Counts the hit tests that reached it.
class GatedAccessibility final : public ForwardingAccessibility {
public:
    using ForwardingAccessibility::ForwardingAccessibility;

    void close() {
        std::lock_guard lock(mutex_);
        open_ = false;
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    int lookups() {
        std::lock_guard lock(mutex_);
        return lookups_;
    }
    // The release times the hit tests were given, in the order they reached the backend.
    std::vector<std::optional<Date>> releases() {
        std::lock_guard lock(mutex_);
        return releases_;
    }

    AXResult<AXElementHandle> copyElementAtPosition(const AXElementHandle& systemWide, float x, float y,
                                                    std::optional<Date> releasedAt) override {
        {
            std::unique_lock lock(mutex_);
            ++lookups_;
            releases_.push_back(releasedAt);
            opened_.wait(lock, [this] { return open_; });
        }
        return ForwardingAccessibility::copyElementAtPosition(systemWide, x, y, releasedAt);
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = true;
    int lookups_ = 0;
    std::vector<std::optional<Date>> releases_;
};

// Where each scripted element sits: one row of 10 points each, from the top.
enum Element {
    formatTitle,
    boldItem,
    saveItem,
    copyItem,
    pasteItem,
    saveButton,
    untitledCopy,
    unknownItem,
    viewerSave // a button of another application, named like the editor's command
};

double rowOf(Element element) {
    return 10.0 * static_cast<int>(element);
}

EventTap::Point pointOf(Element element) {
    return {5, rowOf(element) + 5};
}

FakeNode place(Element element, std::string role, std::string title) {
    auto node = FakeElement::make(std::move(role), std::move(title));
    node->set("AXPosition", AXPoint{0, rowOf(element)}).set("AXSize", AXSize{100, 10});
    return node;
}

const Date t0(700'000'000.0);

class ClickResolverTest : public test::ScrapeServiceFixture {
protected:
    ClickResolverTest() {
        // Buttons that name themselves only in their description, without a title and with an empty one.
        auto button = place(saveButton, "AXButton", "");
        button->set("AXDescription", "Save");
        auto untitled = place(untitledCopy, "AXButton", "");
        untitled->set("AXTitle", "").set("AXDescription", "Copy");
        ax.addApplication(10)->setChildren(
            {place(formatTitle, "AXMenuBarItem", "Format"), place(boldItem, "AXMenuItem", "Bold"),
             place(saveItem, "AXMenuItem", "Save"), place(copyItem, "AXMenuItem", "Copy"),
             place(pasteItem, "AXMenuItem", "Paste"), button, untitled,
             place(unknownItem, "AXMenuItem", "Nothing Here")});
        ax.addApplication(20)->setChildren({place(viewerSave, "AXButton", "Save")});
        workspace.launch({10, editorID, "Editor", "", "1", true});
        workspace.launch({20, viewerID, "Viewer", "", "1", true});
        workspace.activate(10);
        resolver = std::make_unique<ClickResolver>(*service, gated, selfID, [this] { return active; });
        resolver->onCommand = [this](const MenuCommand& command, double elapsed) {
            picks.emplace_back(command.title, elapsed);
        };
    }
    ~ClickResolverTest() override {
        gated.open();
        resolver.reset();
        service.reset();
    }

    // The editor's index, fresh in the cache, so showing it reads nothing.
    void showIndex(bool fromShortcutsWindow = false) {
        const auto cmd = [](const char* key) { return KeyCombo(KeyCombo::Modifiers::command, key); };
        auto index = makeIndex(editorID,
                               {{"Format", "Bold", cmd("B")},
                                {"File", "Save", cmd("S")},
                                {"Edit", "Copy", cmd("C")},
                                {"Edit", "Paste", cmd("V")}},
                               clock.now());
        index.source = fromShortcutsWindow ? IndexSource::shortcutsWindow : IndexSource::menuBar;
        cache.store(index);
        service->start();
        ASSERT_TRUE(service->index());
        ASSERT_EQ(ax.requestCount(), 0);
    }

    void press(Element element, Date when) { resolver->handle(EventTap::MouseDown{pointOf(element), when}); }
    // A release that is hit-tested: waits until its hit test has left the queue, so that the next release
    // queues behind it instead of replacing it.
    void release(Element element, Date when) {
        const int before = gated.lookups();
        resolver->handle(EventTap::MouseUp{pointOf(element), when});
        ASSERT_TRUE(waitUntil([&] { return gated.lookups() > before; })) << "not hit-tested";
    }
    void waitForPicks(std::size_t count) {
        ASSERT_TRUE(waitUntil([&] { return picks.size() >= count; }));
        settle();
    }

    bool active = false;
    GatedAccessibility gated{ax};
    std::unique_ptr<ClickResolver> resolver;
    std::vector<std::pair<std::string, double>> picks;
};

// One press or release of a script; times are seconds after t0.
struct Step {
    bool press;
    Element element;
    double at;
};
Step down(Element element, double at) {
    return {true, element, at};
}
Step up(Element element, double at) {
    return {false, element, at};
}

struct TimingCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::pair<std::string, double>> picks;
};

void PrintTo(const TimingCase& c, std::ostream* out) {
    *out << c.name;
}

class ClickResolverTiming : public ClickResolverTest, public testing::WithParamInterface<TimingCase> {};

TEST_P(ClickResolverTiming, MeasuresEachPick) {
    const auto& c = GetParam();
    showIndex();
    for (const Step& step : c.steps) {
        if (step.press) {
            press(step.element, t0 + step.at);
        } else {
            release(step.element, t0 + step.at);
        }
    }
    waitForPicks(c.picks.size());
    ASSERT_EQ(picks.size(), c.picks.size());
    for (std::size_t i = 0; i < picks.size(); ++i) {
        EXPECT_EQ(picks[i].first, c.picks[i].first) << i;
        EXPECT_NEAR(picks[i].second, c.picks[i].second, 1e-6) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    ClickResolver, ClickResolverTiming,
    testing::Values(
        TimingCase{"firstReleaseWithoutPress", {up(boldItem, 0)}, {{"Bold", 0}}},
        // Title clicked, item clicked 3 s later with a short press: the journey counts, once.
        TimingCase{"menuJourney",
                   {down(formatTitle, -0.1), up(formatTitle, 0), down(boldItem, 2.9), up(boldItem, 3),
                    down(saveItem, 4), up(saveItem, 4.1)},
                   {{"Bold", 3}, {"Save", 0.1}}},
        TimingCase{"journeyAtTheLimit",
                   {up(formatTitle, 0), down(boldItem, 19.9), up(boldItem, 20)},
                   {{"Bold", 20}}},
        TimingCase{"journeyTooLongKeepsTheMenuOpenTime",
                   {up(formatTitle, 0), down(boldItem, 24.9), up(boldItem, 25), down(saveItem, 25.2),
                    up(saveItem, 25.3)},
                   {{"Bold", 0.1}, {"Save", 0.1}}},
        // Press on the title, drag, release on the item: the drag is the press.
        TimingCase{"pressDragRelease", {down(formatTitle, 0), up(boldItem, 1.5)}, {{"Bold", 1.5}}},
        TimingCase{"pressLongerThanJourney",
                   {down(boldItem, -1), up(formatTitle, 0), up(boldItem, 0.5)},
                   {{"Bold", 1.5}}},
        // Only menu items take the journey; any element named like a command counts, and ends it.
        TimingCase{"toolbarButtonByDescription",
                   {up(formatTitle, 0), down(saveButton, 2.8), up(saveButton, 3), down(boldItem, 3.8),
                    up(boldItem, 4)},
                   {{"Save", 0.2}, {"Bold", 0.2}}},
        TimingCase{"emptyTitleFallsBackToDescription",
                   {down(untitledCopy, 0), up(untitledCopy, 0.3)},
                   {{"Copy", 0.3}}},
        // A label that names nothing is dropped and leaves the journey running.
        TimingCase{"unknownLabelKeepsTheJourney",
                   {up(formatTitle, 0), up(unknownItem, 1), down(pasteItem, 1.9), up(pasteItem, 2)},
                   {{"Paste", 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClickResolverTest, FastReleasesCostNoRequestAndCountFromTheLastOneTaken) {
    showIndex();
    release(boldItem, t0);
    waitForPicks(1);
    const std::int64_t requests = ax.requestCount();

    resolver->handle(EventTap::MouseUp{pointOf(saveItem), t0 + 0.1});
    resolver->handle(EventTap::MouseUp{pointOf(saveItem), Date(std::nan(""))});
    settle();
    EXPECT_EQ(ax.requestCount(), requests);

    // 0.2 s after the first, though only 0.1 s after the second.
    release(copyItem, t0 + 0.2);
    waitForPicks(2);
    EXPECT_THAT(picks, ElementsAre(Pair("Bold", 0), Pair("Copy", 0)));
}

struct QuietCase {
    const char* name;
    bool index;
    bool active;
};

void PrintTo(const QuietCase& c, std::ostream* out) {
    *out << c.name;
}

class ClickResolverQuiet : public ClickResolverTest, public testing::WithParamInterface<QuietCase> {};

TEST_P(ClickResolverQuiet, ClicksCostNoRequest) {
    const auto& c = GetParam();
    if (c.index) {
        showIndex();
    }
    active = c.active;
    press(boldItem, t0);
    resolver->handle(EventTap::MouseUp{pointOf(boldItem), t0 + 0.2});
    settle();
    EXPECT_EQ(ax.requestCount(), 0);
    EXPECT_THAT(picks, IsEmpty());

    // The same click counts once the condition is gone.
    if (!c.index) {
        showIndex();
    }
    active = false;
    release(boldItem, t0 + 1);
    waitForPicks(1);
    EXPECT_THAT(picks, ElementsAre(Pair("Bold", 1)));
}

INSTANTIATE_TEST_SUITE_P(ClickResolver, ClickResolverQuiet,
                         testing::Values(QuietCase{"withoutIndex", false, false},
                                         QuietCase{"whilePellamIsActive", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClickResolverTest, AnIndexFromTheShortcutsWindowHasNoMenuPicksToWatch) {
    showIndex(true);
    press(boldItem, t0);
    resolver->handle(EventTap::MouseUp{pointOf(boldItem), t0 + 0.2});
    settle();
    EXPECT_EQ(ax.requestCount(), 0);
    EXPECT_THAT(picks, IsEmpty());
}

// Releases wait in order behind a hit test the application holds up: the menu title and every pick after
// it are resolved, each with its own release time.
TEST_F(ClickResolverTest, ReleasesWaitInOrderBehindAHeldHitTest) {
    showIndex();
    gated.close();
    release(boldItem, t0);
    const Element later[] = {saveItem, copyItem, formatTitle, pasteItem};
    for (int i = 0; i < 4; ++i) {
        resolver->handle(EventTap::MouseUp{pointOf(later[i]), t0 + 1 + i});
    }
    settle();
    EXPECT_EQ(gated.lookups(), 1);

    gated.open();
    waitForPicks(4);
    EXPECT_THAT(picks, ElementsAre(Pair("Bold", 0), Pair("Save", 0), Pair("Copy", 0), Pair("Paste", 1)));
    EXPECT_THAT(gated.releases(), ElementsAre(t0, t0 + 1, t0 + 2, t0 + 3, t0 + 4));
}

// An application that stops answering cannot make releases pile up without end: past the limit the oldest
// waiting ones go.
TEST_F(ClickResolverTest, TheOldestWaitingReleasesGoPastTheLimit) {
    showIndex();
    gated.close();
    release(boldItem, t0);
    const std::size_t waiting = ClickResolver::waitingLimit + 2;
    for (std::size_t i = 1; i <= waiting; ++i) {
        resolver->handle(EventTap::MouseUp{pointOf(i == waiting ? pasteItem : copyItem), t0 + double(i)});
    }
    gated.open();
    waitForPicks(1 + ClickResolver::waitingLimit);
    ASSERT_EQ(picks.size(), 1 + ClickResolver::waitingLimit);
    EXPECT_EQ(picks.back().first, "Paste");
    const auto releases = gated.releases();
    ASSERT_EQ(releases.size(), 1 + ClickResolver::waitingLimit);
    EXPECT_EQ(releases[0], t0);
    EXPECT_EQ(releases[1], t0 + 3.0) << "the two oldest waiting releases go";
}

// A control of another application named like a command is no pick, nor is a click resolved after another
// application came to the front.
TEST_F(ClickResolverTest, OnlyTheApplicationInFrontIsWatched) {
    showIndex();
    release(viewerSave, t0);
    settle();
    EXPECT_THAT(picks, IsEmpty());

    gated.close();
    release(saveItem, t0 + 1);
    workspace.activate(20);
    gated.open();
    settle();
    EXPECT_THAT(picks, IsEmpty());

    workspace.activate(10);
    ASSERT_TRUE(waitUntil([&] { return service->index() && service->frontmost()->pid == 10; }));
    release(saveItem, t0 + 2);
    waitForPicks(1);
    EXPECT_THAT(picks, ElementsAre(Pair("Save", 0)));
}

TEST_F(ClickResolverTest, AHitTestEndingAfterTheResolverIsGoneReportsNothing) {
    showIndex();
    gated.close();
    release(boldItem, t0);
    // Opens while the resolver is being destroyed, or just before: either way nothing may be reported.
    std::thread opener([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gated.open();
    });
    resolver.reset();
    opener.join();
    settle();
    EXPECT_THAT(picks, IsEmpty());
}

} // namespace
} // namespace pellam
