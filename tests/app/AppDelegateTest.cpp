#include "shell/AppDelegate.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AtomicFile.h"
#include "Log.h"
#include "coach/NudgeController.h"
#include "desktop/support/EventLoop.h"
#include "lume/LumeCard.h"
#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeDesktopShortcuts.h"
#include "platform/fake/FakeGlobalInput.h"
#include "platform/fake/FakeKeyboardLayout.h"
#include "platform/fake/FakeSettingsStore.h"
#include "platform/fake/FakeShortcutsWindows.h"
#include "platform/fake/FakeWorkspace.h"
#include "presentation/OverlayPanel.h"
#include "presentation/SheetController.h"
#include "scrape/ScrapeService.h"
#include "shell/PanelWindow.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "view/SheetView.h"
#include "welcome/WelcomeView.h"

namespace pellam {
namespace {

using platform::InputEvent;

class MessageSink : public platform::LogSink {
public:
    explicit MessageSink(std::vector<std::string>& messages) : messages_(messages) {}
    bool isEnabled(platform::LogLevel) const override { return true; }
    void write(platform::LogLevel, std::string_view, std::string_view, std::string_view message) override {
        messages_.emplace_back(message);
    }

private:
    std::vector<std::string>& messages_;
};

InputEvent flags(std::uint64_t value) {
    InputEvent event;
    event.kind = InputEvent::Kind::flagsChanged;
    event.flags = value;
    return event;
}

class AppDelegateTest : public testing::Test {
protected:
    AppDelegateTest() {
        Log::setSink(std::make_unique<MessageSink>(messages));
        workspace.launch({77, "org.example.Editor", "Editor", "", "3", true});
        workspace.activate(77);
    }
    ~AppDelegateTest() override {
        delegate.reset();
        Log::setSink(nullptr);
    }

    long count(const std::string& message) const {
        return std::count(messages.begin(), messages.end(), message);
    }

    std::vector<std::string> messages;
    test::ScopedEnv reduceMotion{"PELLAM_REDUCE_MOTION", "1"};
    test::TempDir dir;
    platform::FakeClock clock;
    platform::FakeAccessibility accessibility{clock};
    platform::FakeGlobalInput input;
    platform::FakeWorkspace workspace;
    platform::FakeKeyboardLayout keyboardLayout;
    platform::FakeSettingsStore settings;
    platform::FakeShortcutsWindows shortcutsWindows;
    std::unique_ptr<AppDelegate> delegate = std::make_unique<AppDelegate>(
        PlatformServices{accessibility,
                         input,
                         workspace,
                         keyboardLayout,
                         settings,
                         {{IndexSource::shortcutsWindow, &shortcutsWindows}}},
        AppDelegate::Options{dir / "usage.json", dir / "indexes", "org.pellam.Pellam", {}});
};

TEST_F(AppDelegateTest, WithoutAccessItPollsEverySecondUntilAccessArrives) {
    accessibility.setTrusted(false);
    delegate->applicationDidFinishLaunching();

    // The four fallbacks, and no trigger key among them.
    EXPECT_EQ(settings.boolean("graduationEnabled"), true);
    EXPECT_EQ(settings.number("holdDelay"), 0.25);
    EXPECT_EQ(settings.string("triggerMode"), "hold");
    EXPECT_EQ(settings.string("sheetPosition"), "center");
    EXPECT_EQ(settings.string("triggerModifier"), std::nullopt);
    EXPECT_FALSE(delegate->tap().isRunning());
    EXPECT_TRUE(delegate->trustPolling());

    // Asking twice prompts twice but keeps one poll.
    delegate->requestAccess();
    delegate->requestAccess();
    EXPECT_EQ(accessibility.trustRequests(), 2);

    accessibility.setTrusted(true);
    ASSERT_TRUE(test::waitUntil([&] { return delegate->tap().isRunning(); }, 3));
    EXPECT_FALSE(delegate->trustPolling());
    EXPECT_EQ(input.startCount(), 1);
    EXPECT_EQ(count("access granted; Pellam running"), 1);
    EXPECT_EQ(count("Pellam running"), 0);
}

TEST_F(AppDelegateTest, TrustWithoutAWorkingInputSourceStopsThePollAndNothingElse) {
    accessibility.setTrusted(false);
    input.setAvailable(false);
    delegate->applicationDidFinishLaunching();
    accessibility.setTrusted(true);
    ASSERT_TRUE(test::waitUntil([&] { return !delegate->trustPolling(); }, 3));
    EXPECT_FALSE(delegate->tap().isRunning());
    EXPECT_EQ(count("access granted; Pellam running"), 0);
}

// Withheld devices come back without a restart: the input helper may read them as soon as it is allowed.
class AppDelegateWithheldInputTest : public AppDelegateTest {
protected:
    AppDelegateWithheldInputTest() { input.setAccess(false); }

    WelcomeView* welcome() const {
        return delegate->welcomeWindow() ? qobject_cast<WelcomeView*>(delegate->welcomeWindow()->content())
                                         : nullptr;
    }

    // Access to the devices arrives: within a tick Pellam runs and the window goes.
    void giveInputAccess() {
        input.setAccess(true);
        ASSERT_TRUE(test::waitUntil([&] { return delegate->tap().isRunning(); }, 3));
        EXPECT_FALSE(delegate->trustPolling());
        EXPECT_EQ(delegate->welcomeWindow(), nullptr);
        EXPECT_EQ(input.startCount(), 1);
        EXPECT_EQ(count("access granted; Pellam running"), 1);
    }

    const std::string withheld = "could not create the event tap: the input devices are withheld";
};

TEST_F(AppDelegateWithheldInputTest, WithAccessibilityThereThePollOutlastsItsTicksUntilTheDevicesCome) {
    delegate->applicationDidFinishLaunching();
    EXPECT_FALSE(delegate->tap().isRunning());
    ASSERT_NE(welcome(), nullptr);
    EXPECT_EQ(welcome()->missing(), (WelcomeView::Missing{false, true}));

    // A tick or more passes: the poll goes on, without trying the devices (and logging) every second.
    test::waitUntil([] { return false; }, 1.3);
    EXPECT_TRUE(delegate->trustPolling());
    EXPECT_FALSE(delegate->tap().isRunning());
    EXPECT_EQ(count(withheld), 1);

    giveInputAccess();
}

TEST_F(AppDelegateWithheldInputTest, AccessibilityGrantedFirstLeavesThePollWaitingForTheDevices) {
    accessibility.setTrusted(false);
    delegate->applicationDidFinishLaunching();
    ASSERT_NE(welcome(), nullptr);
    EXPECT_EQ(welcome()->missing(), (WelcomeView::Missing{true, true}));

    accessibility.setTrusted(true);
    ASSERT_TRUE(test::waitUntil([&] { return welcome()->accessibilityCard()->isHidden(); }, 3));
    EXPECT_FALSE(welcome()->inputCard()->isHidden());
    EXPECT_TRUE(delegate->trustPolling());
    EXPECT_FALSE(delegate->tap().isRunning());

    giveInputAccess();
}

TEST_F(AppDelegateTest, HoldingTheTriggerShowsTheSheetAndReleasingDismissesIt) {
    AppIndex index;
    index.bundleID = "org.example.Editor";
    index.appName = "Editor";
    index.bundleVersion = "3";
    index.commands = {MenuCommand("File", "Save", KeyCombo(KeyCombo::Modifiers::control, "S"))};
    index.scrapedAt = Date::now();
    IndexCache(dir / "indexes").store(index);
    settings.set("holdDelay", 0.01);

    delegate->applicationDidFinishLaunching();
    ASSERT_TRUE(delegate->tap().isRunning());
    EXPECT_EQ(count("Pellam running"), 1);
    EXPECT_FALSE(delegate->trustPolling());

    input.push(flags(platform::ModifierFlag::control));
    ASSERT_TRUE(
        test::waitUntil([&] { return delegate->sheet().panel() && delegate->sheet().panel()->isVisible(); }));
    input.push(flags(0));
    EXPECT_TRUE(test::waitUntil([&] { return !delegate->sheet().panel()->isVisible(); }));
}

TEST_F(AppDelegateTest, QuittingSavesTheUsageLogThenStopsInputAndTheScrapeService) {
    delegate->applicationDidFinishLaunching();
    delegate->store().record({"org.example.Editor", "save", "Save", "⌃S", 1.5, Date::now()});
    EXPECT_GT(workspace.observerCount(), 0u);

    delegate->applicationWillTerminate();
    EXPECT_TRUE(std::filesystem::exists(dir / "usage.json"));
    EXPECT_FALSE(delegate->store().isDirty());
    EXPECT_FALSE(input.isRunning());
    EXPECT_EQ(workspace.observerCount(), 0u);
}

// The coach, with an editor in front whose index has Save (Ctrl+S) and Open (Ctrl+O).
class AppDelegateCoachTest : public AppDelegateTest {
protected:
    void SetUp() override {
        AppIndex index;
        index.bundleID = editor;
        index.appName = "Editor";
        index.bundleVersion = "3";
        index.commands = {save, open};
        index.scrapedAt = Date::now();
        index.source = fromShortcutsWindow ? IndexSource::shortcutsWindow : IndexSource::menuBar;
        IndexCache(dir / "indexes").store(index);
        keyboardLayout.set(1, "s");
        keyboardLayout.set(31, "o");
        keyboardLayout.set(0, "a");
        delegate->applicationDidFinishLaunching();
        ASSERT_TRUE(test::waitUntil([&] { return delegate->scraper().index().has_value(); }));
    }

    bool toastShown() const {
        return delegate->nudge().panel() && delegate->nudge().panel()->isVisible() &&
               !delegate->nudge().panel()->isFadingOut();
    }
    std::optional<NudgeView::Kind> toast() const {
        if (!toastShown())
            return std::nullopt;
        return delegate->nudge().view()->kind();
    }
    void pickThreeTimes(const MenuCommand& command) {
        for (int i = 0; i < 3; ++i)
            delegate->commandRun(command, 1.2);
    }

    bool fromShortcutsWindow = false;
    const std::string editor = "org.example.Editor";
    const MenuCommand save{"File", "Save", KeyCombo(KeyCombo::Modifiers::control, "S")};
    const MenuCommand open{"File", "Open", KeyCombo(KeyCombo::Modifiers::control, "O")};
    static constexpr auto control = platform::ModifierFlag::control;
};

TEST_F(AppDelegateCoachTest, EveryPickIsRecordedAndTheThirdSlowOneTeachesWithTheWeeksCount) {
    delegate->commandRun(save, 1.2);
    delegate->commandRun(save, 1.2);
    EXPECT_FALSE(toastShown());
    delegate->commandRun(save, 1.2);
    EXPECT_EQ(toast(), NudgeView::Kind(NudgeView::Teach{3}));
    EXPECT_TRUE(delegate->nudged().contains(UsageStore::identity(editor, save.key)));

    // Fast picks count in the log but never teach.
    for (int i = 0; i < 4; ++i)
        delegate->commandRun(open, 0.3);
    ASSERT_EQ(delegate->store().events().size(), 7u);
    const auto& last = delegate->store().events().back();
    EXPECT_EQ(last.bundleID, editor);
    EXPECT_EQ(last.command, open.key);
    EXPECT_EQ(last.title, "Open");
    EXPECT_EQ(last.shortcut, "⌃O");
    EXPECT_EQ(last.elapsed, 0.3);
    EXPECT_FALSE(delegate->nudged().contains(UsageStore::identity(editor, open.key)));
}

TEST_F(AppDelegateCoachTest, TheShortcutOfATaughtCommandGraduatesItOnceAndAnyKeyHidesTheToast) {
    pickThreeTimes(save);
    ASSERT_TRUE(toastShown());
    delegate->keyPressed(0, 0); // a plain "a": no shortcut, but the toast goes
    EXPECT_FALSE(toastShown());

    delegate->keyPressed(1, control);
    EXPECT_TRUE(delegate->store().hasLearned(editor, save.key));
    EXPECT_EQ(toast(), NudgeView::Kind(NudgeView::Graduated{}));
    delegate->keyPressed(1, control);
    EXPECT_FALSE(toastShown()) << "already learned: no second graduation";
}

// A session can end without a word (the display goes, the process is killed): picks and learned shortcuts
// reach the disk within seconds, not at the next minute's save. Those that follow meanwhile ride along.
TEST_F(AppDelegateCoachTest, PicksAndLearnedShortcutsReachTheDiskWithinTheSaveDelay) {
    const auto onDisk = [&] {
        const auto bytes = AtomicFile::read(dir / "usage.json");
        return bytes ? UsageStore::Payload::decode(*bytes) : std::nullopt;
    };
    delegate->commandRun(save, 1.2);
    EXPECT_TRUE(delegate->savePending());
    delegate->commandRun(open, 1.2);
    ASSERT_TRUE(test::waitUntil([&] { return onDisk() && onDisk()->events.size() == 2; }, 4));
    EXPECT_FALSE(delegate->store().isDirty());
    EXPECT_FALSE(delegate->savePending());

    delegate->keyPressed(1, control);
    ASSERT_TRUE(delegate->store().hasLearned(editor, save.key));
    ASSERT_TRUE(test::waitUntil([&] { return onDisk() && onDisk()->learned.size() == 1; }, 4));

    // A key that learns nothing new writes nothing.
    delegate->keyPressed(1, control);
    EXPECT_FALSE(delegate->savePending());
}

// An index read from the application's shortcuts window: its shortcuts count as used like any others.
class AppDelegateShortcutsWindowTest : public AppDelegateCoachTest {
protected:
    AppDelegateShortcutsWindowTest() { fromShortcutsWindow = true; }
};

TEST_F(AppDelegateShortcutsWindowTest, PressingItsShortcutsStillCountsForGraduation) {
    ASSERT_EQ(delegate->scraper().index()->source, IndexSource::shortcutsWindow);
    delegate->keyPressed(31, control);
    EXPECT_TRUE(delegate->store().hasLearned(editor, open.key));
    EXPECT_FALSE(toastShown()) << "never taught: learned without a toast";
}

TEST_F(AppDelegateCoachTest, KeysThatTeachNothing) {
    struct Case {
        const char* what;
        bool graduation;
        std::int64_t keyCode;
        std::uint64_t flags;
        bool learned;
    };
    const Case cases[] = {
        {"graduation off: the toast still goes, nothing is learned", false, 1, control, false},
        {"a never-taught command is learned without a toast", true, 31, control, true},
        {"a combination no command bears", true, 0, control, false},
    };
    for (const auto& c : cases) {
        settings.set("graduationEnabled", c.graduation);
        pickThreeTimes(save); // the first time a toast, then the cooldown keeps it away
        delegate->keyPressed(c.keyCode, c.flags);
        EXPECT_FALSE(toastShown()) << c.what;
        const auto& command = c.keyCode == 31 ? open : save;
        EXPECT_EQ(delegate->store().hasLearned(editor, command.key), c.learned) << c.what;
    }
}

TEST_F(AppDelegateCoachTest, KeyPressesFromGlobalInputReachTheCoach) {
    pickThreeTimes(save);
    ASSERT_TRUE(toastShown());
    InputEvent key;
    key.kind = InputEvent::Kind::keyDown;
    key.keyCode = 1;
    key.flags = control;
    input.push(key);
    EXPECT_TRUE(test::waitUntil([&] { return delegate->store().hasLearned(editor, save.key); }));
    EXPECT_EQ(toast(), NudgeView::Kind(NudgeView::Graduated{}));
}

// The desktop's own bindings beside the editor in front: Super+L locks the screen.
class AppDelegateDesktopTest : public AppDelegateTest {
protected:
    AppDelegateDesktopTest() {
        desktop.set(
            platform::DesktopShortcuts::Bindings{"GNOME",
                                                 {{"System", {{"Lock screen", "l", std::nullopt, 0}}}}},
            "1");
        delegate = std::make_unique<AppDelegate>(
            PlatformServices{accessibility, input, workspace, keyboardLayout, settings, {}, &desktop},
            AppDelegate::Options{dir / "usage.json", dir / "indexes", "org.pellam.Pellam", {}});
        keyboardLayout.set(37, "l");
    }
    // The delegate first: its reads use the desktop.
    ~AppDelegateDesktopTest() override { delegate.reset(); }
    void SetUp() override {
        delegate->applicationDidFinishLaunching();
        ASSERT_TRUE(test::waitUntil([&] { return delegate->scraper().desktopIndex().has_value(); }));
    }
    bool sheetShown() const { return delegate->sheet().panel() && delegate->sheet().panel()->isVisible(); }

    platform::FakeDesktopShortcuts desktop;
    static constexpr auto super = platform::ModifierFlag::command;
};

TEST_F(AppDelegateDesktopTest, PressingADesktopShortcutCountsItLearnedWhicheverApplicationIsInFront) {
    ASSERT_EQ(delegate->scraper().frontmost()->bundleID, "org.example.Editor");
    const auto& lock = delegate->scraper().desktopIndex()->commands.front();
    delegate->keyPressed(37, super);
    EXPECT_TRUE(delegate->store().hasLearned(ScrapeService::desktopBundleID, lock.key));
    EXPECT_TRUE(delegate->savePending());
}

TEST_F(AppDelegateDesktopTest, TheTraysDesktopSheetStaysUntilEscapeOrAClick) {
    const auto push = [this](InputEvent::Kind kind, std::int64_t keyCode = 0) {
        InputEvent event;
        event.kind = kind;
        event.keyCode = keyCode;
        input.push(event);
    };
    delegate->showDesktopShortcuts();
    ASSERT_TRUE(sheetShown());
    EXPECT_EQ(delegate->sheet().view()->data().appName, "GNOME");
    push(InputEvent::Kind::keyDown, 0); // typing goes on beneath it
    (void)test::waitUntil([] { return false; }, 0.05);
    EXPECT_TRUE(sheetShown());
    push(InputEvent::Kind::keyDown, 53); // Escape
    EXPECT_TRUE(test::waitUntil([&] { return !sheetShown(); }));

    delegate->showDesktopShortcuts();
    ASSERT_TRUE(test::waitUntil([&] { return sheetShown(); }));
    push(InputEvent::Kind::mouseDown);
    EXPECT_TRUE(test::waitUntil([&] { return !sheetShown(); }));
}

} // namespace
} // namespace pellam
