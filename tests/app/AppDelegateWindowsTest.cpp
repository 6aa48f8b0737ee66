// The delegate's windows: settings built once and kept, their callbacks reaching the delegate's objects,
// and the welcome window of a start without access.
#include "shell/AppDelegate.h"

#include <memory>
#include <string>

#include <QComboBox>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include "Bundle.h"
#include "L10n.h"
#include "desktop/support/EventLoop.h"
#include "language/LanguageSelection.h"
#include "lume/LumeAlert.h"
#include "lume/LumeButton.h"
#include "lume/LumeLabel.h"
#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeGlobalInput.h"
#include "platform/fake/FakeKeyboardLayout.h"
#include "platform/fake/FakeSettingsStore.h"
#include "platform/fake/FakeShortcutsWindows.h"
#include "platform/fake/FakeWorkspace.h"
#include "scrape/ScrapeService.h"
#include "settings/SettingsBehaviorCard.h"
#include "settings/SettingsPrivacyCard.h"
#include "settings/SettingsView.h"
#include "shell/PanelWindow.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "welcome/WelcomeView.h"

namespace pellam {
namespace {

using platform::InputEvent;

class AppDelegateWindowsTest : public testing::Test {
protected:
    AppDelegateWindowsTest() {
        L10n::setBundleProvider([base = Bundle(PELLAM_RESOURCES_DIR, {"en"})] { return base; });
        L10n::setSelectedIdentifier([this] { return settings.string(LanguageSelection::defaultsKey); });
        LanguageSelection::setShared(&language);
        workspace.launch({77, editor, "Editor", "", "3", true});
        workspace.activate(77);
    }
    ~AppDelegateWindowsTest() override {
        delegate.reset();
        LanguageSelection::setShared(nullptr);
        L10n::resetForTesting();
    }

    SettingsView& settingsView() const {
        return *qobject_cast<SettingsView*>(delegate->settingsWindow()->content());
    }
    SettingsPrivacyCard& privacy() const { return *settingsView().privacyCard(); }
    // Forget Everything… and then the alert's button of that kind.
    void forget(bool confirm) {
        privacy().forgetButton()->click();
        ASSERT_NE(privacy().alert(), nullptr);
        (confirm ? privacy().alert()->confirmButton() : privacy().alert()->cancelButton())->click();
    }

    const std::string editor = "org.example.Editor";
    test::ScopedEnv reduceMotion{"PELLAM_REDUCE_MOTION", "1"};
    test::TempDir dir;
    platform::FakeClock clock;
    platform::FakeAccessibility accessibility{clock};
    platform::FakeGlobalInput input;
    platform::FakeWorkspace workspace;
    platform::FakeKeyboardLayout keyboardLayout;
    platform::FakeSettingsStore settings;
    platform::FakeShortcutsWindows shortcutsWindows;
    LanguageSelection language{Bundle(PELLAM_RESOURCES_DIR), settings};
    std::unique_ptr<AppDelegate> delegate = std::make_unique<AppDelegate>(
        PlatformServices{accessibility,
                         input,
                         workspace,
                         keyboardLayout,
                         settings,
                         {{IndexSource::shortcutsWindow, &shortcutsWindows}}},
        AppDelegate::Options{dir / "usage.json", dir / "indexes", "org.pellam.Pellam", {}});
};

TEST_F(AppDelegateWindowsTest, SettingsOpenOnceAndKeepTheirStateWhenClosedAndOpenedAgain) {
    delegate->applicationDidFinishLaunching();
    EXPECT_EQ(delegate->settingsWindow(), nullptr);
    delegate->showSettings();
    PanelWindow* window = delegate->settingsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Pellam");
    forget(true);

    window->close();
    EXPECT_FALSE(window->isVisible());
    delegate->showSettings();
    EXPECT_EQ(delegate->settingsWindow(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(privacy().erasedLabel()->isVisibleTo(window));
}

TEST_F(AppDelegateWindowsTest, ForgetEverythingEmptiesTheLogTheCacheAndTheNudgedSetTogether) {
    AppIndex index;
    index.bundleID = editor;
    index.appName = "Editor";
    index.bundleVersion = "3";
    const MenuCommand save("File", "Save", KeyCombo(KeyCombo::Modifiers::control, "S"));
    index.commands = {save};
    index.scrapedAt = Date::now();
    IndexCache(dir / "indexes").store(index);
    delegate->applicationDidFinishLaunching();
    ASSERT_TRUE(test::waitUntil([&] { return delegate->scraper().index().has_value(); }));
    for (int i = 0; i < 3; ++i)
        delegate->commandRun(save, 1.2);
    delegate->store().markLearned(editor, "open");
    ASSERT_FALSE(delegate->nudged().empty());
    delegate->showSettings();

    forget(false);
    EXPECT_EQ(delegate->store().events().size(), 3u) << "Cancel erases nothing";
    EXPECT_TRUE(delegate->cache().anyIndex(editor).has_value());
    EXPECT_FALSE(delegate->nudged().empty());

    forget(true);
    // Within the one click, with no turn of the event loop in between.
    EXPECT_TRUE(delegate->store().events().empty());
    EXPECT_EQ(delegate->store().learnedCount(), 0);
    EXPECT_FALSE(delegate->cache().anyIndex(editor).has_value());
    EXPECT_TRUE(delegate->nudged().empty());
}

TEST_F(AppDelegateWindowsTest, TheTriggerAndGesturePickersReachTheHoldDetectorAtOnce) {
    delegate->applicationDidFinishLaunching();
    delegate->showSettings();
    SettingsBehaviorCard& behavior = *settingsView().behaviorCard();
    EXPECT_EQ(delegate->hold().trigger, TriggerModifier::control);

    // The trigger is down when the key changes: the detector forgets the gesture.
    InputEvent down;
    down.kind = InputEvent::Kind::flagsChanged;
    down.flags = platform::ModifierFlag::control;
    input.push(down);
    ASSERT_TRUE(test::waitUntil([&] { return delegate->hold().triggerDown(); }));

    QComboBox& trigger = *behavior.triggerPicker();
    emit trigger.activated(trigger.findData(QStringLiteral("option")));
    EXPECT_EQ(delegate->hold().trigger, TriggerModifier::option);
    EXPECT_FALSE(delegate->hold().triggerDown());

    QComboBox& mode = *behavior.modePicker();
    emit mode.activated(mode.findData(QStringLiteral("doubleTap")));
    EXPECT_EQ(delegate->hold().mode, TriggerMode::doubleTap);
}

TEST_F(AppDelegateWindowsTest, WithoutAccessTheWelcomeWindowOpensAndAccessClosesIt) {
    accessibility.setTrusted(false);
    delegate->applicationDidFinishLaunching();
    PanelWindow* welcome = delegate->welcomeWindow();
    ASSERT_NE(welcome, nullptr);
    EXPECT_TRUE(welcome->isVisible());
    EXPECT_EQ(welcome->windowTitle(), "Welcome to Pellam");
    EXPECT_NE(delegate->menuBar(), nullptr) << "the tray icon comes first";
    EXPECT_TRUE(delegate->trustPolling());

    auto& view = *qobject_cast<WelcomeView*>(welcome->content());
    EXPECT_EQ(view.grantButton()->text(), "Turn On Accessibility…");
    bool ctrl = false;
    for (const auto* label : view.findChildren<LumeLabel*>())
        ctrl = ctrl || label->text() == "Hold Ctrl to see every shortcut in whatever app you're in.";
    EXPECT_TRUE(ctrl);

    // Asked twice and closed by hand: two prompts, one poll that keeps running.
    view.grantButton()->click();
    view.grantButton()->click();
    EXPECT_EQ(accessibility.trustRequests(), 2);
    welcome->close();
    EXPECT_EQ(delegate->welcomeWindow(), welcome);
    EXPECT_TRUE(delegate->trustPolling());

    accessibility.setTrusted(true);
    ASSERT_TRUE(test::waitUntil([&] { return delegate->welcomeWindow() == nullptr; }, 3));
    EXPECT_TRUE(delegate->tap().isRunning());
    EXPECT_FALSE(delegate->trustPolling());
}

TEST_F(AppDelegateWindowsTest, WithAccessNoWelcomeWindowOpens) {
    delegate->applicationDidFinishLaunching();
    EXPECT_EQ(delegate->welcomeWindow(), nullptr);
}

} // namespace
} // namespace pellam
