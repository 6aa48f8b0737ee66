#include "shell/MenuBarController.h"

#include "IndexCache.h"
#include "TimeFormat.h"
#include "UsageStore.h"
#include "desktop/support/EventLoop.h"
#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeDesktopShortcuts.h"
#include "platform/fake/FakeGlobalInput.h"
#include "platform/fake/FakeSettingsStore.h"
#include "platform/fake/FakeShortcutsWindows.h"
#include "platform/fake/FakeWorkspace.h"
#include "scrape/ScrapeService.h"
#include "support/TempDir.h"
#include "trigger/TriggerMode.h"
#include "trigger/TriggerModifier.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "support/ShippedTables.h"

namespace pellam {
namespace {

class RecordingActions : public AppActions {
public:
    void requestAccess() override { calls.push_back("requestAccess"); }
    void refreshIndex() override { calls.push_back("refreshIndex"); }
    void quit() override { calls.push_back("quit"); }
    void showSettings() override { calls.push_back("showSettings"); }
    void checkForUpdates() override { calls.push_back("checkForUpdates"); }
    void showDesktopShortcuts() override { calls.push_back("showDesktopShortcuts"); }

    std::vector<std::string> calls;
};

constexpr const char* editorID = "org.example.Editor";
const platform::RunningApplication editor{42, editorID, "Editor", "", "1.0", true};

// Each entry as "text", with " (off)" when disabled and the shortcut in brackets; separators as "---".
// No entry expected below has a shortcut: tray menus show none, since no key reaches their commands.
std::vector<std::string> describe(const QMenu& menu) {
    std::vector<std::string> out;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            out.push_back("---");
            continue;
        }
        std::string entry = action->text().toStdString();
        if (!action->isEnabled()) {
            entry += " (off)";
        }
        if (!action->shortcut().isEmpty()) {
            entry += " [" + action->shortcut().toString(QKeySequence::PortableText).toStdString() + "]";
        }
        out.push_back(entry);
    }
    return out;
}

QAction* find(const QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

class MenuBarControllerTest : public testing::Test {
protected:
    MenuBarControllerTest() {
        accessibility.setTrusted(true);
        workspace.launch(editor);
    }

    // Puts the app (the editor unless named) in front with a fresh cached index of these commands, which
    // the service shows at once on start without reading the menus.
    void frontmostWithCommands(std::vector<MenuCommand> commands,
                               const platform::RunningApplication& app = editor) {
        AppIndex index;
        index.bundleID = app.bundleID;
        index.appName = app.name;
        index.bundleVersion = app.bundleVersion;
        index.commands = std::move(commands);
        index.scrapedAt = Date::now();
        cache.store(index);
        workspace.activate(app.pid);
        scraper.start();
        ASSERT_TRUE(scraper.index());
    }

    std::vector<std::string> open() {
        QMenu menu;
        controller.menuNeedsUpdate(menu);
        return describe(menu);
    }

    std::string hint() const {
        return TriggerMode::current(settings).hint(TriggerModifier::current(settings));
    }

    test::ShippedTables tables;
    test::TempDir dir;
    platform::FakeClock clock;
    platform::FakeAccessibility accessibility{clock};
    platform::FakeWorkspace workspace;
    platform::FakeGlobalInput input;
    platform::FakeSettingsStore settings;
    IndexCache cache{dir / "indexes"};
    platform::FakeShortcutsWindows shortcutsWindows;
    ScrapeService scraper{cache,
                          workspace,
                          accessibility,
                          {{IndexSource::shortcutsWindow, &shortcutsWindows}},
                          "org.pellam.Pellam"};
    UsageStore store{dir / "usage.json"};
    RecordingActions actions;
    MenuBarController controller{store, scraper, actions, accessibility, input, settings};
};

const std::vector<std::string> withoutAccess{
    "Pellam needs Accessibility access (off)",
    "---",
    "Grant Access…",
    "---",
    "Check for Updates…",
    "Settings…",
    "Quit Pellam",
};

TEST_F(MenuBarControllerTest, WithoutAccessOffersOnlyToGrantItWhateverTheData) {
    store.markLearned(editorID, "save");
    frontmostWithCommands({MenuCommand("File", "Save", KeyCombo(KeyCombo::Modifiers::command, "S"))});
    accessibility.setTrusted(false);
    EXPECT_EQ(open(), withoutAccess);

    QMenu menu;
    MenuBarController::itemsWithoutAccess(menu, &actions);
    EXPECT_EQ(describe(menu), withoutAccess);
    for (const char* text : {"Grant Access…", "Check for Updates…", "Settings…", "Quit Pellam"}) {
        find(menu, text)->trigger();
    }
    EXPECT_EQ(actions.calls,
              (std::vector<std::string>{"requestAccess", "checkForUpdates", "showSettings", "quit"}));
}

const std::vector<std::string> withoutInput{
    "Pellam cannot read the keyboard and mouse (off)",
    "Install Pellam's package, whose input helper reads them (off)",
    "---",
    "Check for Updates…",
    "Settings…",
    "Quit Pellam",
};

TEST_F(MenuBarControllerTest, WithTheKeyboardAndMouseWithheldItSaysHowToGetThemWhateverTheData) {
    store.markLearned(editorID, "save");
    frontmostWithCommands({MenuCommand("File", "Save", KeyCombo(KeyCombo::Modifiers::command, "S"))});

    struct Case {
        const char* what;
        bool trusted;
        bool input;
        const std::vector<std::string>& menu;
    };
    const Case cases[] = {
        {"the devices withheld", true, false, withoutInput},
        {"accessibility missing as well: its items come first and are enough", false, false, withoutAccess},
    };
    for (const auto& c : cases) {
        accessibility.setTrusted(c.trusted);
        input.setAccess(c.input);
        EXPECT_EQ(open(), c.menu) << c.what;
    }
    // Access given back: the full menu again.
    accessibility.setTrusted(true);
    input.setAccess(true);
    EXPECT_EQ(open().at(3), "Shortcuts in Editor: 1 (off)");

    QMenu menu;
    MenuBarController::itemsWithoutInput(menu, &actions);
    EXPECT_EQ(describe(menu), withoutInput);
    for (const char* text : {"Check for Updates…", "Settings…", "Quit Pellam"}) {
        find(menu, text)->trigger();
    }
    EXPECT_EQ(actions.calls, (std::vector<std::string>{"checkForUpdates", "showSettings", "quit"}));
}

TEST_F(MenuBarControllerTest, AQuietWeekWithNoAppInFrontShowsOneSeparatorBeforeTheHint) {
    // An old pick and a pick that saved nothing leave the week empty.
    store.record({editorID, "save", "Save", "⌘S", 9.0, Date::now() - 8 * 86'400.0});
    store.record({editorID, "open", "Open", "⌘O", 0.2, Date::now() - 60});
    EXPECT_EQ(open(), (std::vector<std::string>{
                          "Nothing slow yet this week (off)",
                          "---",
                          hint() + " (off)",
                          "---",
                          "Check for Updates…",
                          "Settings…",
                          "Quit Pellam",
                      }));

    // An index without commands shows no application lines either.
    frontmostWithCommands({});
    EXPECT_EQ(open().at(2), hint() + " (off)");
}

TEST_F(MenuBarControllerTest, ABusyWeekShowsTheNumbersAndTheAppInFront) {
    store.record({editorID, "save", "Save", "⌘S", 10.35, Date::now() - 3600});
    store.record({editorID, "save", "Save", "⌘S", 5.35, Date::now() - 600});
    store.markLearned(editorID, "save");
    store.markLearned(editorID, "open");
    // Three commands in two menus: the count is of commands.
    frontmostWithCommands({MenuCommand("File", "Save", KeyCombo(KeyCombo::Modifiers::command, "S")),
                           MenuCommand("File", "Open…", KeyCombo(KeyCombo::Modifiers::command, "O")),
                           MenuCommand("Edit", "Undo", KeyCombo(KeyCombo::Modifiers::command, "Z"))});

    const auto entries = open();
    EXPECT_EQ(entries, (std::vector<std::string>{
                           "15s saved this week (off)",
                           "Shortcuts learned: 2 (off)",
                           "---",
                           "Shortcuts in Editor: 3 (off)",
                           "Re-read Editor's Menus",
                           "---",
                           hint() + " (off)",
                           "---",
                           "Check for Updates…",
                           "Settings…",
                           "Quit Pellam",
                       }));

    QMenu menu;
    controller.menuNeedsUpdate(menu);
    find(menu, "Re-read Editor's Menus")->trigger();
    EXPECT_EQ(actions.calls, std::vector<std::string>{"refreshIndex"});

    // The same menu in German: each text with values is one translated pattern.
    tables.use("de");
    const auto german = open();
    EXPECT_EQ(german.at(0), "Diese Woche " + TimeFormat::duration(15) + " gespart (off)");
    EXPECT_EQ(german.at(1), "Gelernte Tastenkürzel: 2 (off)");
    EXPECT_EQ(german.at(3), "Tastenkürzel in Editor: 3 (off)");
    EXPECT_EQ(german.at(4), "Menüs von Editor neu einlesen");
}

// Qt takes "&" in an item's text for a mnemonic mark: an application's name keeps its "&" on screen.
TEST_F(MenuBarControllerTest, AnAmpersandInTheAppsNameShowsAsItself) {
    const platform::RunningApplication cartoon{43, "org.example.Cartoon", "Tom & Jerry", "", "1.0", true};
    workspace.launch(cartoon);
    frontmostWithCommands({MenuCommand("File", "Save", KeyCombo(KeyCombo::Modifiers::command, "S"))},
                          cartoon);

    struct Case {
        std::string language;
        int item;
        std::string text; // as set on the action
        std::string shown;
    };
    const std::vector<Case> cases{
        {"en", 2, "Shortcuts in Tom && Jerry: 1", "Shortcuts in Tom & Jerry: 1"},
        {"en", 3, "Re-read Tom && Jerry's Menus", "Re-read Tom & Jerry's Menus"},
        {"de", 2, "Tastenk\u00FCrzel in Tom && Jerry: 1", "Tastenk\u00FCrzel in Tom & Jerry: 1"},
        {"de", 3, "Men\u00FCs von Tom && Jerry neu einlesen", "Men\u00FCs von Tom & Jerry neu einlesen"},
    };
    for (const auto& c : cases) {
        tables.use(c.language);
        QMenu menu;
        controller.menuNeedsUpdate(menu);
        ASSERT_GT(menu.actions().size(), c.item);
        const QAction* action = menu.actions().at(c.item);
        EXPECT_EQ(action->text().toStdString(), c.text);
        EXPECT_EQ(action->iconText().toStdString(), c.shown);
    }

    // The command still finds the application's menus to read.
    QMenu menu;
    controller.menuNeedsUpdate(menu);
    menu.actions().at(3)->trigger();
    EXPECT_EQ(actions.calls, std::vector<std::string>{"refreshIndex"});
}

TEST_F(MenuBarControllerTest, TheDesktopsOwnSheetIsOfferedWhereItsBindingsCanBeRead) {
    platform::FakeDesktopShortcuts desktop;
    desktop.set(std::nullopt, "");
    ScrapeService service{cache, workspace, accessibility, {}, "org.pellam.Pellam"};
    service.useDesktop(desktop);
    MenuBarController menuBar{store, service, actions, accessibility, input, settings};
    const auto entries = [&] {
        QMenu menu;
        menuBar.menuNeedsUpdate(menu);
        return describe(menu);
    };
    // The desktop is in front, and its bindings cannot be read: nothing to offer.
    service.start();
    ASSERT_TRUE(test::waitUntil([&] { return service.desktopInFront(); }));
    const auto unread = entries();
    EXPECT_EQ(std::count(unread.begin(), unread.end(), "Desktop Shortcuts"), 0);

    // Read from a cached index of an earlier session: offered, without the lines of an application.
    AppIndex index;
    index.bundleID = std::string(ScrapeService::desktopBundleID);
    index.appName = "GNOME";
    index.commands = {MenuCommand("System", "Lock screen", KeyCombo(KeyCombo::Modifiers::command, "L"))};
    index.source = IndexSource::desktopBindings;
    index.sourceVersion = "1";
    cache.store(index);
    desktop.set(platform::DesktopShortcuts::Bindings{"GNOME", {}}, "1");
    ScrapeService later{cache, workspace, accessibility, {}, "org.pellam.Pellam"};
    later.useDesktop(desktop);
    later.start();
    MenuBarController laterMenu{store, later, actions, accessibility, input, settings};
    QMenu menu;
    laterMenu.menuNeedsUpdate(menu);
    EXPECT_EQ(describe(menu), (std::vector<std::string>{
                                  "Nothing slow yet this week (off)",
                                  "---",
                                  "Desktop Shortcuts",
                                  "---",
                                  hint() + " (off)",
                                  "---",
                                  "Check for Updates…",
                                  "Settings…",
                                  "Quit Pellam",
                              }));
    find(menu, "Desktop Shortcuts")->trigger();
    EXPECT_EQ(actions.calls, std::vector<std::string>{"showDesktopShortcuts"});
    tables.use("de");
    QMenu german;
    laterMenu.menuNeedsUpdate(german);
    EXPECT_EQ(describe(german).at(2), "Tastenkürzel des Desktops");
}

TEST_F(MenuBarControllerTest, TheHintFollowsTheStoredTriggerEachTimeTheMenuOpens) {
    const auto before = open().at(2);
    settings.set("triggerModifier", std::string("option"));
    settings.set("triggerMode", std::string("doubleTap"));
    const auto after = open().at(2);
    EXPECT_NE(after, before);
    EXPECT_EQ(after, hint() + " (off)");
}

TEST_F(MenuBarControllerTest, ItemsBuiltForADelegateThatIsGoneDoNothing) {
    auto gone = std::make_unique<RecordingActions>();
    QMenu menu;
    MenuBarController::itemsWithoutAccess(menu, gone.get());
    gone.reset();
    find(menu, "Quit Pellam")->trigger();
    find(menu, "Grant Access…")->trigger();
}

TEST_F(MenuBarControllerTest, InstallPutsTheIconInTheTrayAndRebuildsTheMenuAsItOpens) {
    controller.install();
    auto* item = controller.statusItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->toolTip(), "Pellam");
    EXPECT_FALSE(item->icon().isNull());
    ASSERT_EQ(item->contextMenu(), controller.menu());
    EXPECT_TRUE(controller.menu()->actions().isEmpty());

    emit controller.menu()->aboutToShow();
    EXPECT_EQ(describe(*controller.menu()).front(), "Nothing slow yet this week (off)");
    accessibility.setTrusted(false);
    emit controller.menu()->aboutToShow();
    EXPECT_EQ(describe(*controller.menu()), withoutAccess);
}

// WCAG's contrast ratio of two opaque colours, from 1 (equal) to 21 (black on white).
double contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& color) {
        const auto linear = [](double channel) {
            return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) +
               0.0722 * linear(color.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The pixels of `shown` that stand out from `panel` by at least `ratio`.
int pixelsStandingOut(const QImage& shown, const QColor& panel, double ratio) {
    int count = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            count += contrast(shown.pixelColor(x, y), panel) >= ratio ? 1 : 0;
        }
    }
    return count;
}

// A tray that takes a picture shows it on its panel: D-Bus hosts are sent pixmaps of the listed sizes,
// XEmbed docks have the icon paint itself into their slot, at their screen's scale.
TEST_F(MenuBarControllerTest, TheTrayIconStandsOutOnDarkAndLightPanelsAndTheMenuFollows) {
    controller.install();
    struct Case {
        const char* panel;
        QColor background;
        bool dark; // the desktop's appearance
    };
    const Case cases[] = {
        {"black bar", QColor(QRgb(0x000000)), true},
        {"Breeze Dark panel", QColor(QRgb(0x2A2E32)), true},
        {"dark grey panel", QColor(QRgb(0x3D3D3D)), true},
        {"white panel", QColor(QRgb(0xFFFFFF)), false},
        {"Breeze panel", QColor(QRgb(0xEFF0F1)), false},
        {"light grey panel", QColor(QRgb(0xDEDDDA)), false},
    };
    for (const auto& c : cases) {
        controller.applyAppearance(c.dark);
        const QIcon icon = controller.statusItem()->icon();
        // Trays that recolour symbolic icons look this name up in the installed theme instead.
        EXPECT_EQ(icon.name(), "org.pellam.Pellam-symbolic") << c.panel;

        std::vector<std::pair<std::string, QImage>> shown;
        for (const QSize& size : icon.availableSizes()) {
            QImage slot(size, QImage::Format_RGB32);
            slot.fill(c.background);
            QPainter painter(&slot);
            painter.drawPixmap(0, 0, icon.pixmap(size));
            painter.end();
            shown.emplace_back("pixmap " + std::to_string(size.width()), slot);
        }
        for (const qreal scale : {1.0, 1.5, 2.0}) {
            QImage slot(QSize(22, 22) * scale, QImage::Format_RGB32);
            slot.setDevicePixelRatio(scale);
            slot.fill(c.background);
            QPainter painter(&slot);
            icon.paint(&painter, QRect(0, 0, 22, 22));
            painter.end();
            shown.emplace_back("painted at " + std::to_string(scale), slot);
        }
        for (const auto& [how, slot] : shown) {
            // The card reads as a graphic must (3:1 or more) all the way round, not a pixel here and
            // there, and much of it as text must (4.5:1).
            EXPECT_GE(pixelsStandingOut(slot, c.background, 3.0), 2 * slot.height())
                << c.panel << ", " << how;
            EXPECT_GE(pixelsStandingOut(slot, c.background, 4.5), slot.height()) << c.panel << ", " << how;
        }

        // The menu, where the tray shows Qt's own, reads in the same appearance.
        const QPalette menu = controller.menu()->palette();
        const QColor surface = menu.color(QPalette::Window);
        EXPECT_EQ(surface.lightnessF() < 0.5, c.dark) << c.panel;
        for (const auto group : {QPalette::Active, QPalette::Disabled}) {
            EXPECT_GE(contrast(menu.color(group, QPalette::WindowText), surface), 4.5) << c.panel << group;
            EXPECT_GE(contrast(menu.color(group, QPalette::Text), surface), 4.5) << c.panel << group;
        }
        EXPECT_GE(contrast(menu.color(QPalette::HighlightedText), menu.color(QPalette::Highlight)), 4.5);
    }
}

// Alpha of the icon's pixel, 0..255.
int alphaAt(const QImage& image, int x, int y) {
    return qAlpha(image.pixel(x, y));
}

TEST(MenuBarIconTest, DrawsTheTiltedCardWithItsBrightestLineAtTheBottom) {
    for (const int size : {18, 36}) {
        const QImage icon = MenuBarController::menuBarIcon(size);
        ASSERT_EQ(icon.size(), QSize(size, size));
        EXPECT_EQ(alphaAt(icon, 0, 0), 0);
        EXPECT_EQ(alphaAt(icon, size - 1, size - 1), 0);

        // Inside the card, the row with the most ink is the longest, most opaque line: near the bottom,
        // since the design's origin is at the bottom left.
        const double scale = size / 18.0;
        int best = -1;
        int bestInk = 0;
        for (int y = static_cast<int>(4 * scale); y < static_cast<int>(14 * scale); ++y) {
            int ink = 0;
            for (int x = static_cast<int>(5 * scale); x < static_cast<int>(12 * scale); ++x) {
                ink += alphaAt(icon, x, y);
            }
            if (ink > bestInk) {
                bestInk = ink;
                best = y;
            }
        }
        EXPECT_GE(best / scale, 10.5) << size;
        EXPECT_LE(best / scale, 12.5) << size;
    }

    // Tilted counter-clockwise: the bottom line climbs to the right.
    const QImage big = MenuBarController::menuBarIcon(36);
    const auto rowOfInk = [&](int x) {
        double weighted = 0;
        double total = 0;
        for (int y = 20; y < 26; ++y) {
            weighted += y * alphaAt(big, x, y);
            total += alphaAt(big, x, y);
        }
        return weighted / total;
    };
    EXPECT_GT(rowOfInk(13), rowOfInk(20));
}

// In a Wayland session the menu's own grab does not reach other programs' windows.
TEST(MenuBarControllerMenu, EscapeOrAPressTheMenuDidNotSeeClosesIt) {
    struct Case {
        const char* name;
        EventTap::Signal signal;
        bool pointerOverMenu;
        bool closes;
    };
    const Case cases[] = {
        {"Escape", EventTap::KeyDown{53, 0}, true, true},
        {"another key", EventTap::KeyDown{36, 0}, false, false},
        {"a press elsewhere", EventTap::MouseDown{}, false, true},
        {"a press on the menu", EventTap::MouseDown{}, true, false},
        {"another button elsewhere", EventTap::OtherPointer{}, false, true},
        {"a release elsewhere", EventTap::MouseUp{}, false, false},
        {"a modifier", EventTap::FlagsChanged{}, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MenuBarController::closesMenu(c.signal, c.pointerOverMenu), c.closes) << c.name;
    }
}

} // namespace
} // namespace pellam
