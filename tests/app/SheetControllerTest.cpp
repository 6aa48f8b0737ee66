#include "presentation/SheetController.h"

#include <cmath>
#include <functional>
#include <string>

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

#include "IndexCache.h"
#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeSettingsStore.h"
#include "platform/fake/FakeShortcutsWindows.h"
#include "platform/fake/FakeWorkspace.h"
#include "presentation/OverlayPanel.h"
#include "scrape/ScrapeService.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "view/SheetView.h"

namespace pellam {
namespace {

using platform::FakeElement;

constexpr std::int32_t editorPID = 401;
constexpr std::int32_t viewerPID = 402;
constexpr std::int32_t otherPID = 403;
constexpr const char* version = "7";

AppIndex freshIndex(const std::string& bundleID, const std::string& name, std::vector<MenuCommand> commands) {
    AppIndex index;
    index.bundleID = bundleID;
    index.appName = name;
    index.bundleVersion = version;
    index.commands = std::move(commands);
    index.scrapedAt = Date::now(); // fresh, so starting the service reads nothing
    return index;
}

std::vector<MenuCommand> editorCommands() {
    using M = KeyCombo::Modifiers;
    return {MenuCommand("File", "New", KeyCombo(M::command, "N")),
            MenuCommand("File", "Save", KeyCombo(M::command, "S")),
            MenuCommand("Edit", "Undo", KeyCombo(M::command, "Z"))};
}

UsageEvent pick(const std::string& command, Date at) {
    return {"org.example.Editor", command, command, "⌘S", 2.0, at};
}

// The desktop of one test: running applications, their cached indexes, the usage log, the settings.
struct Desk {
    Desk() {
        workspace.launch(
            {editorPID, "org.example.Editor", "Editor", "accessories-text-editor", version, true});
        workspace.launch({viewerPID, "org.example.Viewer", "Viewer", "", version, true});
        workspace.launch({otherPID, "org.example.Other", "Other", "", version, true});
    }
    ~Desk() { scraper.stop(); }

    platform::FakeClock clock;
    platform::FakeAccessibility accessibility{clock};
    platform::FakeWorkspace workspace;
    platform::FakeSettingsStore settings;
    test::TempDir dir;
    IndexCache cache{dir / "indexes"};
    UsageStore store{dir / "usage.json"};
    platform::FakeShortcutsWindows shortcutsWindows;
    ScrapeService scraper{cache,
                          workspace,
                          accessibility,
                          {{IndexSource::shortcutsWindow, &shortcutsWindows}},
                          "org.pellam.Pellam"};
    SheetController controller{scraper, store, accessibility, workspace, settings};
};

TEST(SheetController, ShowsNothingWithoutAnIndexOfTheAppInFront) {
    struct Case {
        const char* name;
        std::function<void(Desk&)> arrange;
    };
    const Case cases[] = {
        {"no application in front", [](Desk&) {}},
        {"no index yet", [](Desk& desk) { desk.workspace.activate(editorPID); }},
        {"an index of another application",
         [](Desk& desk) {
             // Whatever reaches the service under the front application's name, its content decides.
             desk.dir.write(std::filesystem::path("indexes") / IndexCache::fileName("org.example.Editor"),
                            freshIndex("org.example.Other", "Other", editorCommands()).encode());
             desk.workspace.activate(editorPID);
         }},
        {"an index without commands",
         [](Desk& desk) {
             desk.cache.store(freshIndex("org.example.Editor", "Editor", {}));
             desk.workspace.activate(editorPID);
         }},
    };
    for (const auto& c : cases) {
        Desk desk;
        c.arrange(desk);
        desk.scraper.start();
        desk.controller.show();
        EXPECT_EQ(desk.controller.panel(), nullptr) << c.name;
        EXPECT_EQ(desk.controller.view(), nullptr) << c.name;
    }
}

TEST(SheetController, ShowsTheSheetOfTheAppInFront) {
    Desk desk;
    desk.cache.store(freshIndex("org.example.Editor", "Editor", editorCommands()));
    const Date now = Date::now();
    for (int i = 0; i < 3; ++i) {
        desk.store.record(pick("save", now - 6 * 86400.0));
    }
    desk.store.record(pick("undo", now - 8 * 86400.0)); // older than a week
    desk.store.markLearned("org.example.Editor", "new");
    desk.workspace.activate(editorPID);
    desk.scraper.start();

    desk.controller.show();
    OverlayPanel* panel = desk.controller.panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(desk.controller.view(), nullptr);
    EXPECT_TRUE(panel->isVisible());

    const SheetData& data = desk.controller.view()->data();
    EXPECT_EQ(data.appName, "Editor");
    EXPECT_EQ(data.icon, "accessories-text-editor");
    EXPECT_EQ(data.sections.size(), 2u);
    ASSERT_EQ(data.forYou.size(), 1u);
    EXPECT_EQ(data.forYou[0].row.key, "save");
    EXPECT_EQ(data.forYou[0].count, 3);
    EXPECT_EQ(data.learned, std::set<std::string>{"new"});
    EXPECT_EQ(data.isScraping, desk.scraper.isScraping());
    const QRect available = QGuiApplication::screens().first()->availableGeometry();
    EXPECT_EQ(data.available,
              SheetData::availableIn({double(available.width()), double(available.height())}));

    const QSizeF size = desk.controller.view()->size();
    EXPECT_EQ(panel->geometry().size(), QSize(int(std::ceil(size.width())), int(std::ceil(size.height()))));
}

TEST(SheetController, SaysItCannotReadTheAppInFrontWhereNobodyCanTellWhichItIs) {
    Desk desk;
    desk.cache.store(freshIndex("org.example.Editor", "Editor", editorCommands()));
    desk.workspace.activate(editorPID);
    desk.scraper.start();
    desk.workspace.loseFront();
    QCoreApplication::processEvents();
    ASSERT_TRUE(desk.scraper.frontUnknown());

    desk.controller.show();
    ASSERT_NE(desk.controller.panel(), nullptr);
    EXPECT_TRUE(desk.controller.panel()->isVisible());
    const SheetView& view = *desk.controller.view();
    EXPECT_TRUE(view.data().frontUnknown);
    EXPECT_EQ(view.data().appName, "Pellam") << "not the editor's, whose sheet this is not";
    EXPECT_TRUE(view.data().sections.empty());
    EXPECT_EQ(SheetView::footerLine(view.data(), view.plan()), "Pellam cannot read the app in front");

    // Back in front, its own sheet again.
    desk.workspace.activate(editorPID);
    QCoreApplication::processEvents();
    desk.controller.show();
    EXPECT_FALSE(desk.controller.view()->data().frontUnknown);
    EXPECT_EQ(desk.controller.view()->data().appName, "Editor");
}

// The panel's top-left corner in the toolkit's coordinates (y down), for each choice of position.
TEST(SheetController, PlacesTheSheetWhereTheUserChose) {
    struct Case {
        const char* position;
        std::function<QPointF(QSizeF sheet, QRectF available)> topLeft;
    };
    const QPointF pointer(150, 120);
    const QRectF window(100, 80, 400, 300); // as the accessibility tree reports it: top-left origin
    const Case cases[] = {
        {"center",
         [](QSizeF sheet, QRectF available) {
             return QPointF(available.center().x() - sheet.width() / 2,
                            available.center().y() - sheet.height() / 2 - available.height() * 0.06);
         }},
        {"nearPointer", [&](QSizeF, QRectF) { return pointer + QPointF(24, 24); }},
        {"followWindow",
         [&](QSizeF sheet, QRectF) {
             return QPointF(window.center().x() - sheet.width() / 2,
                            window.center().y() - sheet.height() / 2 - window.height() * 0.06);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        Desk desk;
        desk.settings.set("sheetPosition", std::string(c.position));
        auto app = desk.accessibility.addApplication(editorPID);
        auto focused = FakeElement::make("AXWindow", "Untitled");
        focused->set("AXPosition", platform::AXPoint{window.x(), window.y()});
        focused->set("AXSize", platform::AXSize{window.width(), window.height()});
        app->set("AXFocusedWindow", focused);
        desk.cache.store(freshIndex("org.example.Editor", "Editor", editorCommands()));
        desk.workspace.activate(editorPID);
        desk.scraper.start();
        QCursor::setPos(pointer.toPoint());

        desk.controller.show();
        ASSERT_NE(desk.controller.panel(), nullptr);
        const QSizeF sheet = desk.controller.view()->size();
        const QPointF expected = c.topLeft(sheet, QGuiApplication::screens().first()->availableGeometry());
        const QPoint actual = desk.controller.panel()->geometry().topLeft();
        EXPECT_LE(std::abs(actual.x() - expected.x()), 1.0) << actual.x() << " vs " << expected.x();
        EXPECT_LE(std::abs(actual.y() - expected.y()), 1.0) << actual.y() << " vs " << expected.y();
    }
}

TEST(SheetController, LaterShowsReuseThePanelAndKeepItWhenTheyFail) {
    Desk desk;
    desk.cache.store(freshIndex("org.example.Editor", "Editor", editorCommands()));
    desk.cache.store(freshIndex("org.example.Viewer", "Viewer", {editorCommands()[0]}));
    desk.workspace.activate(editorPID);
    desk.scraper.start();
    desk.controller.show();
    OverlayPanel* panel = desk.controller.panel();
    ASSERT_NE(panel, nullptr);

    // Shown again for another application while visible: new content, same panel, still visible.
    desk.workspace.activate(viewerPID);
    QCoreApplication::processEvents(); // the service takes the activation one turn later
    desk.controller.show();
    EXPECT_EQ(desk.controller.panel(), panel);
    ASSERT_NE(desk.controller.view(), nullptr);
    EXPECT_EQ(desk.controller.view()->data().appName, "Viewer");
    EXPECT_TRUE(panel->isVisible());

    // An application without an index: the visible sheet stays as it is.
    const SheetView* viewerSheet = desk.controller.view();
    desk.workspace.activate(otherPID);
    QCoreApplication::processEvents(); // the service takes the activation one turn later
    desk.controller.show();
    EXPECT_EQ(desk.controller.view(), viewerSheet);
    EXPECT_TRUE(panel->isVisible());

    // Hidden and shown again: the same panel comes back.
    panel->dismiss(false);
    desk.workspace.activate(viewerPID);
    QCoreApplication::processEvents(); // the service takes the activation one turn later
    desk.controller.show();
    EXPECT_EQ(desk.controller.panel(), panel);
    EXPECT_TRUE(panel->isVisible());
}

TEST(SheetController, FrontmostWindowFrame) {
    struct Case {
        const char* name;
        std::function<void(platform::FakeNode app, platform::FakeNode window)> arrange;
        bool found;
    };
    const Case cases[] = {
        {"position and size", [](auto, auto) {}, true},
        {"no focused window", [](auto app, auto) { app->unset("AXFocusedWindow"); }, false},
        {"focused window not an element",
         [](auto app, auto) { app->set("AXFocusedWindow", std::string("Untitled")); }, false},
        {"no size", [](auto, auto window) { window->unset("AXSize"); }, false},
        {"position of the wrong type",
         [](auto, auto window) {
             window->set("AXPosition", platform::AXSize{1, 2});
         },
         false},
        {"the window does not answer",
         [](auto, auto window) { window->failure = platform::AXError::cannotComplete; }, false},
        {"the application refuses", [](auto app, auto) { app->failure = platform::AXError::apiDisabled; },
         false},
    };
    const double height = OverlayPanel::firstScreenHeight();
    for (const auto& c : cases) {
        Desk desk;
        auto app = desk.accessibility.addApplication(editorPID);
        auto window = FakeElement::make("AXWindow", "Untitled");
        window->set("AXPosition", platform::AXPoint{100, 80});
        window->set("AXSize", platform::AXSize{400, 300});
        app->set("AXFocusedWindow", window);
        c.arrange(app, window);

        const auto frame = desk.controller.frontmostWindowFrame(editorPID);
        if (c.found) {
            EXPECT_EQ(frame, (SheetPlacement::Rect{100, height - 380, 400, 300})) << c.name;
        } else {
            EXPECT_EQ(frame, std::nullopt) << c.name;
        }
    }
    Desk desk;
    EXPECT_EQ(desk.controller.frontmostWindowFrame(999), std::nullopt) << "unknown process";
}

// Run with tests/app/two-screens.json: a 1920×1080 screen at 1× (primary) left of a 1280×1024 one at 2×,
// which covers the device pixels 1920...4480 and 0...2048. The sheet opens on the screen of the window in
// front, else on the pointer's; "Near pointer" keeps to the pointer only on that screen.
TEST(TwoScreens, TheSheetOpensOnTheScreenOfTheWindowInFront) {
    const auto screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2)
        << "run with QT_QPA_PLATFORM=offscreen:configfile=tests/app/two-screens.json";
    const QRectF left = screens[0]->availableGeometry();
    const QRectF right = screens[1]->availableGeometry();
    const test::ScopedEnv x11{"XDG_SESSION_TYPE", "x11"};
    struct Case {
        const char* name;
        const char* position;
        std::optional<platform::WindowFrame> window; // device pixels
        QPoint pointer;
        std::function<QPointF(QSizeF sheet)> topLeft;
    };
    const auto centredOn = [](QRectF available) {
        return [available](QSizeF sheet) {
            return QPointF(available.center().x() - sheet.width() / 2,
                           available.center().y() - sheet.height() / 2 - available.height() * 0.06);
        };
    };
    const QPoint onLeft(400, 300);
    const QPoint onRight(2200, 300);
    const Case cases[] = {
        {"window on the right, pointer on the left", "center", platform::WindowFrame{2200, 100, 800, 600},
         onLeft, centredOn(right)},
        {"window on the left, pointer on the right", "center", platform::WindowFrame{100, 100, 800, 600},
         onRight, centredOn(left)},
        {"straddling, most of it on the right", "center", platform::WindowFrame{1700, 100, 800, 600}, onLeft,
         centredOn(right)},
        {"no window known: the pointer's screen", "center", std::nullopt, onRight, centredOn(right)},
        {"near the pointer on the window's screen", "nearPointer", platform::WindowFrame{2200, 100, 800, 600},
         onRight, [&](QSizeF) { return QPointF(onRight + QPoint(24, 24)); }},
        {"pointer on another screen than the window: centred on the window's", "nearPointer",
         platform::WindowFrame{2200, 100, 800, 600}, onLeft, centredOn(right)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Desk desk;
        desk.settings.set("sheetPosition", std::string(c.position));
        desk.workspace.setFrontmostWindowFrame(c.window);
        desk.cache.store(freshIndex("org.example.Editor", "Editor", editorCommands()));
        desk.workspace.activate(editorPID);
        desk.scraper.start();
        QCursor::setPos(c.pointer);

        desk.controller.show();
        ASSERT_NE(desk.controller.panel(), nullptr);
        const QPointF expected = c.topLeft(desk.controller.view()->size());
        const QPoint actual = desk.controller.panel()->geometry().topLeft();
        EXPECT_LE(std::abs(actual.x() - expected.x()), 1.0) << actual.x() << " vs " << expected.x();
        EXPECT_LE(std::abs(actual.y() - expected.y()), 1.0) << actual.y() << " vs " << expected.y();
    }
}

// Where the window system does not place the window in front (Wayland), the frame its application reports
// tells the screen, for every position.
TEST(TwoScreens, WithoutTheWindowSystemTheApplicationsFrameTellsTheScreen) {
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    const test::ScopedEnv x11{"XDG_SESSION_TYPE", "x11"};
    const QRect right = QGuiApplication::screens()[1]->availableGeometry();
    for (const char* position : {"center", "nearPointer", "followWindow"}) {
        SCOPED_TRACE(position);
        Desk desk;
        desk.settings.set("sheetPosition", std::string(position));
        auto app = desk.accessibility.addApplication(editorPID);
        auto focused = FakeElement::make("AXWindow", "Untitled");
        focused->set("AXPosition", platform::AXPoint{2000, 100}); // logical pixels, on the right
        focused->set("AXSize", platform::AXSize{600, 400});
        app->set("AXFocusedWindow", focused);
        desk.cache.store(freshIndex("org.example.Editor", "Editor", editorCommands()));
        desk.workspace.activate(editorPID);
        desk.scraper.start();
        QCursor::setPos(400, 300);

        desk.controller.show();
        ASSERT_NE(desk.controller.panel(), nullptr);
        const QRect placed = desk.controller.panel()->geometry();
        EXPECT_TRUE(right.contains(placed)) << placed.x();
        // Over the window where the sheet follows it, else in the middle of its screen.
        const int middle = std::string(position) == "followWindow" ? 2300 : right.center().x();
        EXPECT_LE(std::abs(placed.center().x() - middle), 1);
    }
}

} // namespace
} // namespace pellam
