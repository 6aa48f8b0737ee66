#include "settings/SettingsView.h"

#include <memory>
#include <string>
#include <vector>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include "Bundle.h"
#include "IndexCache.h"
#include "L10n.h"
#include "UsageStore.h"
#include "desktop/support/EventLoop.h"
#include "language/LanguagePicker.h"
#include "language/LanguageSelection.h"
#include "lume/LumeAlert.h"
#include "lume/LumeButton.h"
#include "lume/LumeLabel.h"
#include "lume/LumeSlider.h"
#include "lume/LumeSwitch.h"
#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeSettingsStore.h"
#include "platform/fake/FakeShortcutsWindows.h"
#include "platform/fake/FakeWorkspace.h"
#include "presentation/SheetPosition.h"
#include "scrape/ScrapeService.h"
#include "settings/SettingsAccessCard.h"
#include "settings/SettingsBehaviorCard.h"
#include "settings/SettingsFooter.h"
#include "settings/SettingsPrivacyCard.h"
#include "settings/SettingsWeekCard.h"
#include "shell/AutostartEntry.h"
#include "shell/PanelWindow.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace pellam {
namespace {

const platform::RunningApplication editor{42, "org.example.Editor", "Editor", "", "1.0", true};

// What a screen reader announces a control by: the label that labels it, else its own name. (On Linux
// Qt names a combo box by its current item and points to its label through the relation.)
std::string spokenName(QWidget& control) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&control);
    const auto labels = accessible->relations(QAccessible::Label);
    if (!labels.empty())
        return labels.front().first->text(QAccessible::Name).toStdString();
    return accessible->text(QAccessible::Name).toStdString();
}

void press(QWidget& widget, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &up);
}

void mouse(QWidget& widget, QEvent::Type type, QPointF at) {
    QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

// The settings window as the delegate builds it, over the fake platform and the shipped tables, with
// texts looked up in the language chosen in the window.
class SettingsViewTest : public testing::Test {
protected:
    SettingsViewTest() {
        L10n::setBundleProvider([base = Bundle(PELLAM_RESOURCES_DIR, {"en"})] { return base; });
        L10n::setSelectedIdentifier([this] { return settings.string(LanguageSelection::defaultsKey); });
        settings.registerDefaults({{"graduationEnabled", true},
                                   {"holdDelay", 0.25},
                                   {"triggerMode", std::string("hold")},
                                   {"sheetPosition", std::string("center")}});
        workspace.launch(editor);
    }
    ~SettingsViewTest() override {
        window.reset();
        L10n::resetForTesting();
    }

    PanelWindow& open() {
        SettingsView::Callbacks callbacks{
            [this] {
                store.reset();
                ++forgets;
            },
            [this] { ++grants; },
            [this](TriggerModifier modifier) { triggers.push_back(modifier); },
            [this](TriggerMode mode) { modes.push_back(mode); },
        };
        SettingsView::Sources sources{store, scraper, accessibility, settings, &language};
        window = std::make_unique<PanelWindow>("Pellam", &language, [=, this](QWidget* parent) {
            return new SettingsView(sources, callbacks, memory, parent);
        });
        window->show();
        return *window;
    }
    void reopen() {
        window->close();
        window->show();
    }

    SettingsView& view() const { return *qobject_cast<SettingsView*>(window->content()); }
    SettingsBehaviorCard& behavior() const { return *view().behaviorCard(); }
    bool visible(const QWidget* widget) const { return widget->isVisibleTo(window.get()); }

    // The texts of the window as shown, in order.
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto* label : view().findChildren<LumeLabel*>()) {
            if (visible(label))
                out.push_back(label->text().toStdString());
        }
        return out;
    }
    bool shows(const std::string& text) const {
        const auto all = texts();
        return std::find(all.begin(), all.end(), text) != all.end();
    }

    // Lets a new language's content replace the old one: shown, and the old one gone.
    static void settle() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Chooses the item after the current one, as the Down key on the focused picker does.
    static void chooseNext(QComboBox& picker) { press(picker, Qt::Key_Down); }

    test::TempDir dir;
    // The start-at-login switch writes the session's entry: here, into the test's own folder.
    test::ScopedEnv config{"XDG_CONFIG_HOME", (dir / "config").string()};
    platform::FakeClock clock;
    platform::FakeAccessibility accessibility{clock};
    platform::FakeWorkspace workspace;
    platform::FakeSettingsStore settings;
    UsageStore store{dir / "usage.json"};
    IndexCache cache{dir / "indexes"};
    platform::FakeShortcutsWindows shortcutsWindows;
    ScrapeService scraper{cache,
                          workspace,
                          accessibility,
                          {{IndexSource::shortcutsWindow, &shortcutsWindows}},
                          "org.pellam.Pellam"};
    LanguageSelection language{Bundle(PELLAM_RESOURCES_DIR), settings};
    std::shared_ptr<SettingsView::Memory> memory = std::make_shared<SettingsView::Memory>();
    int forgets = 0;
    int grants = 0;
    std::vector<TriggerModifier> triggers;
    std::vector<TriggerMode> modes;
    std::unique_ptr<PanelWindow> window;
};

TEST_F(SettingsViewTest, TheBehaviorCardStandsBesideTheOthersWhereTheScreenIsWideEnough) {
    open();
    struct Case {
        int screenWidth;
        int columns;
    };
    // A laptop, a 1920-wide screen at 2x, and screens too narrow for two columns.
    for (const Case c : {Case{1366, 2}, Case{960, 2}, Case{800, 1}, Case{683, 1}}) {
        view().arrange(QRect(0, 0, c.screenWidth, 700));
        view().layout()->activate();
        EXPECT_EQ(view().columns(), c.columns) << c.screenWidth;
        EXPECT_EQ(view().width(), SettingsView::widthFor(c.columns)) << c.screenWidth;
        EXPECT_LE(view().width(), c.screenWidth);
        const QWidget* week = view().weekCard();
        const QWidget* privacy = view().privacyCard();
        EXPECT_EQ(behavior().x() > week->geometry().right(), c.columns == 2) << c.screenWidth;
        EXPECT_GT(privacy->y(), week->y()) << c.screenWidth;
        EXPECT_GT(view().footer()->y(),
                  std::max(behavior().geometry().bottom(), privacy->geometry().bottom()))
            << c.screenWidth;
    }
}

TEST_F(SettingsViewTest, TheWeekCardShowsTheTimeSavedOrADash) {
    struct Case {
        const char* what;
        double elapsed; // of one pick this week; nothing recorded when 0
        const char* saved;
        const char* caption;
    };
    const Case cases[] = {
        {"no picks", 0, "—", "nothing slow measured yet"},
        {"a pick faster than a keystroke saves nothing", 0.3, "—", "nothing slow measured yet"},
        {"a slow pick", 2.35, "2s", "that the keyboard would have saved"},
    };
    for (const auto& c : cases) {
        store.reset();
        if (c.elapsed > 0)
            store.record({editor.bundleID, "save", "Save", "⌃S", c.elapsed, Date::now()});
        store.markLearned(editor.bundleID, "open");
        open();
        EXPECT_TRUE(shows(c.saved)) << c.what;
        EXPECT_TRUE(shows(c.caption)) << c.what;
        EXPECT_TRUE(shows("1")) << c.what << ": one shortcut learned";
    }
}

TEST_F(SettingsViewTest, TheShortcutsFoundRowFollowsTheAppInFront) {
    open();
    EXPECT_FALSE(shows("Shortcuts found in Editor"));

    AppIndex index;
    index.bundleID = editor.bundleID;
    index.appName = editor.name;
    index.bundleVersion = editor.bundleVersion;
    index.commands = {MenuCommand("File", "Save", KeyCombo(KeyCombo::Modifiers::control, "S")),
                      MenuCommand("File", "Open", KeyCombo(KeyCombo::Modifiers::control, "O"))};
    index.scrapedAt = Date::now();
    cache.store(index);
    workspace.activate(editor.pid);
    scraper.start();
    ASSERT_TRUE(scraper.index());
    // Without showing the window again: the service's signals redraw the card.
    EXPECT_TRUE(shows("Shortcuts found in Editor"));
    EXPECT_TRUE(shows("2"));
}

TEST_F(SettingsViewTest, TheAccessCardShowsOnlyWhileAccessIsMissing) {
    accessibility.setTrusted(false);
    open();
    ASSERT_TRUE(visible(view().accessCard()));
    EXPECT_EQ(view().accessCard()->grantButton()->text(), "Turn On Accessibility…");
    view().accessCard()->grantButton()->click();
    EXPECT_EQ(grants, 1);

    accessibility.setTrusted(true);
    reopen();
    EXPECT_FALSE(visible(view().accessCard()));
    EXPECT_LT(view().weekCard()->y(), view().behaviorCard()->y());
}

TEST_F(SettingsViewTest, TheHoldDelayIsWrittenWhenTheDragEndsAndAtOnceFromTheKeyboard) {
    open();
    LumeSlider& slider = *behavior().delaySlider();
    ASSERT_GT(slider.width(), 100);
    EXPECT_EQ(behavior().delayLabel()->text(), "0.25s");

    const QPointF knob = slider.knob().center();
    mouse(slider, QEvent::MouseButtonPress, knob);
    mouse(slider, QEvent::MouseMove, QPointF(slider.width() - 1, knob.y()));
    EXPECT_EQ(behavior().delayLabel()->text(), "1.5s") << "the label follows the knob at once";
    EXPECT_EQ(settings.number("holdDelay"), 0.25) << "nothing is written during the drag";
    const auto value = QAccessible::queryAccessibleInterface(&slider)->text(QAccessible::Value);
    EXPECT_EQ(value, "1.5s");

    mouse(slider, QEvent::MouseButtonRelease, QPointF(slider.width() * 0.5, knob.y()));
    const double chosen = slider.current();
    EXPECT_EQ(settings.number("holdDelay"), chosen);
    EXPECT_EQ(behavior().delayLabel()->text().toStdString(), SettingsView::holdDelayLabel(chosen));

    press(slider, Qt::Key_Right);
    EXPECT_DOUBLE_EQ(*settings.number("holdDelay"), chosen + 0.05) << "a key has no drag to wait for";

    // Shown again, the window shows what is stored.
    settings.set("holdDelay", 0.6);
    reopen();
    EXPECT_EQ(behavior().delayLabel()->text(), "0.6s");
    EXPECT_DOUBLE_EQ(slider.current(), 0.6);
}

TEST_F(SettingsViewTest, ATriggerThatNamesNoKeyShowsTheFallbackInEveryCaption) {
    struct Case {
        const char* mode;
        std::vector<std::string> captions;
    };
    const Case cases[] = {
        {"hold",
         {"Hold Control alone to show shortcuts.", "How long to hold Control alone before Pellam appears.",
          "Hold Control to see shortcuts"}},
        {"doubleTap",
         {"Tap Control twice quickly, then keep holding to show shortcuts. Avoids conflicts with Ctrl+Tab "
          "and "
          "other combos.",
          "How long to hold on the second tap before Pellam appears.",
          "Double-tap and hold Control to see shortcuts"}},
    };
    settings.set("triggerModifier", std::string("hyper"));
    for (const auto& c : cases) {
        settings.set("triggerMode", std::string(c.mode));
        open();
        for (const auto& caption : c.captions)
            EXPECT_TRUE(shows(caption)) << c.mode << ": " << caption;
        EXPECT_EQ(behavior().triggerPicker()->currentText(), "Control") << c.mode;
    }
}

TEST_F(SettingsViewTest, PickersStoreAChangedChoiceAndReportTheTriggerAndGesture) {
    settings.set("triggerModifier", std::string("command"));
    open();
    EXPECT_EQ(behavior().triggerPicker()->currentText(), "Super");

    chooseNext(*behavior().triggerPicker());
    EXPECT_EQ(settings.string("triggerModifier"), "option");
    EXPECT_EQ(triggers, std::vector<TriggerModifier>{TriggerModifier::option});
    EXPECT_TRUE(shows("Hold Alt alone to show shortcuts."));
    EXPECT_TRUE(shows("Hold Alt to see shortcuts")) << "the footer's hint follows";
    // Choosing what is already chosen changes nothing.
    emit behavior().triggerPicker()->activated(behavior().triggerPicker()->currentIndex());
    EXPECT_EQ(triggers.size(), 1u);

    chooseNext(*behavior().modePicker());
    EXPECT_EQ(settings.string("triggerMode"), "doubleTap");
    EXPECT_EQ(modes, std::vector<TriggerMode>{TriggerMode::doubleTap});
    EXPECT_TRUE(shows("How long to hold on the second tap before Pellam appears."));

    chooseNext(*behavior().positionPicker());
    EXPECT_EQ(settings.string("sheetPosition"), "nearPointer");
    EXPECT_TRUE(shows(SheetPosition(SheetPosition::nearPointer).explanation()));

    press(*behavior().graduationSwitch(), Qt::Key_Space);
    EXPECT_EQ(settings.boolean("graduationEnabled"), false);
}

TEST_F(SettingsViewTest, TheLoginSwitchWritesTheSessionsEntryAndShowsItAsItIsOnDisk) {
    const AutostartEntry entry = AutostartEntry::forRunningProgram();
    ASSERT_EQ(entry.file(), dir / "config" / "autostart" / "org.pellam.Pellam.desktop");
    open();
    LumeSwitch& login = *behavior().loginSwitch();
    EXPECT_FALSE(login.isChecked());

    press(login, Qt::Key_Space);
    EXPECT_TRUE(login.isChecked());
    EXPECT_TRUE(entry.enabled());

    // Removed by hand while the window was closed: shown off again.
    std::filesystem::remove(entry.file());
    reopen();
    EXPECT_FALSE(login.isChecked());
    ASSERT_EQ(entry.setEnabled(true), std::nullopt);
    reopen();
    EXPECT_TRUE(login.isChecked());
    press(login, Qt::Key_Space);
    EXPECT_FALSE(std::filesystem::exists(entry.file()));
    EXPECT_FALSE(login.isChecked());

    // A write that fails leaves the switch showing what the session will do.
    std::filesystem::remove_all(dir / "config" / "autostart");
    dir.write("config/autostart", "");
    press(login, Qt::Key_Space);
    EXPECT_FALSE(login.isChecked());
    EXPECT_FALSE(entry.enabled());
}

TEST_F(SettingsViewTest, ForgetEverythingAsksFirstAndCancellingKeepsEverything) {
    store.record({editor.bundleID, "save", "Save", "⌃S", 2.35, Date::now()});
    open();
    SettingsPrivacyCard& privacy = *view().privacyCard();
    ASSERT_TRUE(visible(privacy.forgetButton()));
    EXPECT_FALSE(visible(privacy.erasedLabel()));

    for (const int key : {Qt::Key_Escape, Qt::Key_Return}) {
        privacy.forgetButton()->click();
        ASSERT_NE(privacy.alert(), nullptr);
        EXPECT_EQ(privacy.alert()->windowTitle(), "Forget Everything")
            << "a title the window manager need not cut";
        const auto heading = privacy.alert()->findChildren<LumeLabel*>().value(0);
        ASSERT_NE(heading, nullptr);
        EXPECT_EQ(heading->text(), "Forget everything Pellam has observed?")
            << "the question is asked inside";
        press(*privacy.alert()->cancelButton(), key); // Cancel has the focus, and Escape is its too
        ASSERT_TRUE(test::waitUntil([&] { return privacy.alert() == nullptr; }, 2));
        EXPECT_EQ(forgets, 0) << key;
        EXPECT_FALSE(store.events().empty()) << key;
        EXPECT_TRUE(visible(privacy.forgetButton())) << key;
    }

    privacy.forgetButton()->click();
    privacy.alert()->confirmButton()->click();
    EXPECT_EQ(forgets, 1);
    EXPECT_TRUE(visible(privacy.erasedLabel()));
    EXPECT_FALSE(visible(privacy.forgetButton()));
    EXPECT_TRUE(shows("—")) << "the week's numbers are read again";

    // Closed and shown again, and built anew in another language: still erased, never the button again.
    reopen();
    EXPECT_TRUE(visible(view().privacyCard()->erasedLabel()));
    language.select(LanguageChoice::fixed("de"));
    settle();
    EXPECT_TRUE(visible(view().privacyCard()->erasedLabel()));
    EXPECT_FALSE(visible(view().privacyCard()->forgetButton()));
}

TEST_F(SettingsViewTest, TheFooterShowsTheVersionOrADash) {
    const QString before = QCoreApplication::applicationVersion();
    for (const auto& [version, shown] : {std::pair{"1.4.2", "Pellam 1.4.2"}, std::pair{"", "Pellam —"}}) {
        QCoreApplication::setApplicationVersion(version);
        open();
        EXPECT_EQ(view().footer()->versionLabel()->text(), shown);
    }
    QCoreApplication::setApplicationVersion(before);
}

TEST_F(SettingsViewTest, EveryControlTabReachesHasAnAccessibleName) {
    accessibility.setTrusted(false);
    open();
    std::vector<std::string> names;
    for (QWidget* widget = window->nextInFocusChain(); widget != window.get();
         widget = widget->nextInFocusChain()) {
        if (!visible(widget) || !widget->isEnabled() || !(widget->focusPolicy() & Qt::TabFocus))
            continue;
        names.push_back(spokenName(*widget));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Turn On Accessibility…", "Trigger key", "Activation mode",
                                               "Hold delay", "Sheet position", "Language",
                                               "Retire shortcuts after you learn them",
                                               "Start Pellam when you log in", "Forget Everything…"}));
    const auto* picker = behavior().findChild<LanguagePicker*>()->findChild<QComboBox*>();
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(const_cast<QComboBox*>(picker))->text(QAccessible::Description),
        "Changes the language of this app only");
}

TEST_F(SettingsViewTest, ChoosingALanguageBuildsTheTextsAgainInIt) {
    open();
    EXPECT_TRUE(shows("Hold Control to see shortcuts"));
    EXPECT_EQ(behavior().positionPicker()->currentText(), "Center of screen");

    // The user picks German in the window's own picker.
    auto* picker = behavior().findChild<LanguagePicker*>()->findChild<QComboBox*>();
    const int german = picker->findText("Deutsch");
    ASSERT_GE(german, 0);
    emit picker->activated(german);
    settle();

    EXPECT_EQ(window->findChildren<SettingsView*>().size(), 1u);
    EXPECT_TRUE(shows("Strg gedrückt halten, um Tastenkürzel zu sehen"));
    EXPECT_EQ(behavior().positionPicker()->currentText(), "Bildschirmmitte");
    EXPECT_EQ(behavior().triggerPicker()->currentText(), "Strg");
    EXPECT_EQ(behavior().delayLabel()->text(), "0,25\u00A0s")
        << "a decimal comma and a space before the unit";
}

TEST_F(SettingsViewTest, TheTriggerPickerOffersOnlyKeysThatReachPrograms) {
    // Fn is handled by the keyboard and never arrives: not offered, and a stored choice of it gives the
    // default, so the sheet can still be opened.
    settings.set("triggerModifier", std::string("globe"));
    open();
    QComboBox& picker = *behavior().triggerPicker();
    std::vector<std::string> items;
    for (int i = 0; i < picker.count(); ++i)
        items.push_back(picker.itemText(i).toStdString());
    EXPECT_EQ(items, (std::vector<std::string>{"Super", "Alt", "Control"}));
    EXPECT_EQ(picker.currentText(), "Control");
    EXPECT_TRUE(shows("Hold Control alone to show shortcuts."));
}

TEST_F(SettingsViewTest, EscapeAndCtrlWCloseTheWindow) {
    const std::pair<int, Qt::KeyboardModifiers> keys[] = {{Qt::Key_Escape, Qt::NoModifier},
                                                          {Qt::Key_W, Qt::ControlModifier}};
    for (const auto& [key, modifiers] : keys) {
        PanelWindow& shown = open();
        shown.activateWindow();
        ASSERT_TRUE(test::waitUntil([&] { return shown.isActiveWindow(); }));
        // Pressed on the control that has the focus, as a user would.
        behavior().delaySlider()->setFocus(Qt::TabFocusReason);
        QKeyEvent down(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(behavior().delaySlider(), &down);
        EXPECT_FALSE(shown.isVisible()) << key;
    }
}

} // namespace
} // namespace pellam
