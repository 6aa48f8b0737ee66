// The settings and welcome windows on the virtual desktop: the welcome window of a start without the
// accessibility switch, both windows following the desktop's light and dark appearance as it changes,
// and the settings window fitting a laptop's screen and a scaled one in every language.
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <gtest/gtest.h>

#include "Bundle.h"
#include "IndexCache.h"
#include "L10n.h"
#include "UsageStore.h"
#include "language/LanguageSelection.h"
#include "lume/DesktopPreferences.h"
#include "lume/Lume.h"
#include "lume/LumeColor.h"
#include "lume/LumeLabel.h"
#include "lume/LumePicker.h"
#include "lume/LumeSectionHeaderView.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/EwmhWorkspace.h"
#include "platform/linux/ProgramShortcutsWindows.h"
#include "platform/linux/QtSettingsStore.h"
#include "scrape/ScrapeService.h"
#include "settings/SettingsView.h"
#include "shell/PanelWindow.h"
#include "support/CommandOutput.h"
#include "support/EventLoop.h"
#include "support/PellamProcess.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"
#include "support/WindowGeometry.h"
#include "welcome/WelcomeView.h"

namespace pellam {
namespace {

using namespace std::chrono_literals;

// The desktop's accessibility switch (org.a11y.Status IsEnabled on the accessibility bus launcher), set
// for the test and switched on again at the end, as the other tests expect it.
class AccessibilitySwitch {
public:
    AccessibilitySwitch(const AccessibilitySwitch&) = delete;
    AccessibilitySwitch& operator=(const AccessibilitySwitch&) = delete;
    AccessibilitySwitch() = default;
    ~AccessibilitySwitch() { set(true); }

    static bool set(bool on) {
        const auto result = test::runCommand(
            std::string("dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus "
                        "org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled "
                        "variant:boolean:") +
            (on ? "true" : "false") + " >/dev/null");
        return result && result->status == 0;
    }
};

// The X id of the program's visible window with this title, if any.
std::optional<std::string> windowTitled(pid_t pid, const std::string& title) {
    const auto out = test::runCommand("xdotool search --all --onlyvisible --pid " + std::to_string(pid) +
                                      " --name '^" + title + "$' 2>/dev/null | head -n1");
    const std::string id = out ? test::trimmed(out->output) : std::string();
    if (id.empty())
        return std::nullopt;
    return id;
}

// Becomes the desktop portal on a bus connection of its own and announces a colour scheme, as a
// desktop does when the user switches between light and dark. It answers no reads: the program's start
// finds no preference (light) and waits for changes.
class AppearancePortal {
public:
    AppearancePortal() : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name)) {
        registered_ = bus_.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }
    ~AppearancePortal() {
        bus_.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        QDBusConnection::disconnectFromBus(name);
    }
    AppearancePortal(const AppearancePortal&) = delete;
    AppearancePortal& operator=(const AppearancePortal&) = delete;

    bool registered() const { return registered_; }
    // 1 prefers dark, 2 prefers light.
    void announce(uint scheme) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                         QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(scheme));
        bus_.send(signal);
    }

private:
    static constexpr const char* name = "pellam-appearance-portal";
    QDBusConnection bus_;
    bool registered_ = false;
};

// The windows built in this process over the real desktop services, and the real program for the access
// flow. The settings file lives in a folder of the suite's own: Qt finds it once per process.
class WindowsDesktopTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        home_ = std::make_unique<test::TempDir>();
        setenv("XDG_CONFIG_HOME", (home_->path() / "config").c_str(), 1);
    }
    static void TearDownTestSuite() { home_.reset(); }

    WindowsDesktopTest() {
        const Bundle base(resources, {"en"});
        L10n::setBundleProvider([base] { return base; });
        L10n::setSelectedIdentifier([this] { return settings.string(LanguageSelection::defaultsKey); });
        settings.registerDefaults({{"graduationEnabled", true},
                                   {"holdDelay", 0.25},
                                   {"triggerMode", std::string("hold")},
                                   {"sheetPosition", std::string("center")}});
        const Date now = Date::now();
        for (const double elapsed : {4.1, 3.2, 2.6})
            store.record({"org.example.Editor", "save", "Save", "⌃S", elapsed, now});
        store.markLearned("org.example.Editor", "open");
        store.markLearned("org.example.Editor", "find");
    }
    ~WindowsDesktopTest() override { L10n::resetForTesting(); }

    std::unique_ptr<PanelWindow> settingsWindow() {
        SettingsView::Sources sources{store, scraper, accessibility, settings, &language};
        auto memory = std::make_shared<SettingsView::Memory>();
        auto window = std::make_unique<PanelWindow>("Pellam", &language, [=](QWidget* parent) {
            return new SettingsView(sources, {}, memory, parent);
        });
        window->present();
        return window;
    }
    std::unique_ptr<PanelWindow> welcomeWindow() {
        auto window = std::make_unique<PanelWindow>(
            "Welcome to Pellam", &language, [](QWidget* parent) { return new WelcomeView({}, parent); });
        window->center();
        window->present();
        return window;
    }

    // The window as drawn now; with PELLAM_WINDOW_SHOTS set, also saved there under `name`.
    static QImage picture(PanelWindow& window, const std::string& name) {
        test::waitUntil([] { return false; }, 0.3); // mapped and painted
        const QImage image = window.grab().toImage();
        if (const char* folder = std::getenv("PELLAM_WINDOW_SHOTS")) {
            EXPECT_TRUE(image.save(QString::fromStdString((std::filesystem::path(folder) / name).string())));
        }
        return image;
    }
    static QRgb corner(const QImage& image) { return image.pixel(2, 2); }

    std::filesystem::path resources = std::filesystem::path(PELLAM_DESKTOP_SCRIPTS) / "../../resources";
    static inline std::unique_ptr<test::TempDir> home_;
    test::TempDir home;
    int argc = 1;
    char programName[8] = "windows";
    char* argv[1] = {programName};
    QApplication app{argc, argv};
    platform::QtSettingsStore settings;
    platform::AtspiAccessibility accessibility;
    platform::EwmhWorkspace workspace;
    UsageStore store{home.path() / "usage.json"};
    IndexCache cache{home.path() / "indexes"};
    platform::ProgramShortcutsWindows shortcutsWindows;
    ScrapeService scraper{cache,
                          workspace,
                          accessibility,
                          {{IndexSource::shortcutsWindow, &shortcutsWindows}},
                          "org.pellam.Pellam"};
    LanguageSelection language{Bundle(resources), settings};
};

// The settings window in each language, light and dark, on the screen of the session (its size and
// Xft.dpi set where the suite is registered): the window with its frame inside the screen's usable area,
// and no text cut, by the width of each text against the room it has. The pictures go to
// PELLAM_WINDOW_SHOTS when it is set.
class SettingsWindowFit : public WindowsDesktopTest {
protected:
    // Why `widget` cuts its text, or nothing.
    static std::optional<std::string> cut(const QWidget& widget) {
        const auto describe = [&](const QString& text, double needed, double room) {
            return std::optional<std::string>(text.toStdString() + ": needs " + std::to_string(needed) +
                                              ", has " + std::to_string(room));
        };
        if (const auto* combo = qobject_cast<const QComboBox*>(&widget)) {
            const auto* picker = combo->findChild<LumePicker*>();
            if (picker == nullptr)
                return std::nullopt;
            const LumeFont font(LumePicker::textSize);
            for (int i = 0; i < combo->count(); ++i) {
                if (font.width(combo->itemText(i)) > picker->textRoom())
                    return describe(combo->itemText(i), font.width(combo->itemText(i)), picker->textRoom());
            }
            return std::nullopt;
        }
        if (const auto* label = qobject_cast<const LumeLabel*>(&widget)) {
            if (label->wordWrap() ? label->heightForWidth(label->width()) > label->height()
                                  : label->sizeHint().width() > label->width())
                return describe(label->text(), label->sizeHint().width(), label->width());
            return std::nullopt;
        }
        if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
            const QFontMetricsF metrics(label->font());
            const double room = label->contentsRect().width();
            if (label->wordWrap() ? label->heightForWidth(label->width()) > label->height()
                                  : metrics.horizontalAdvance(label->text()) > room)
                return describe(label->text(), metrics.horizontalAdvance(label->text()), room);
            return std::nullopt;
        }
        // Section headers and buttons draw their text in the width they ask for.
        if (qobject_cast<const LumeSectionHeaderView*>(&widget) ||
            qobject_cast<const QAbstractButton*>(&widget)) {
            if (widget.sizeHint().width() > widget.width())
                return describe(widget.accessibleName(), widget.sizeHint().width(), widget.width());
        }
        return std::nullopt;
    }

    // Opens the window in each language and appearance on a screen of `pixels` at `dpi`.
    void checkEveryLanguageAndAppearance(QSize pixels, int dpi) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        ASSERT_NE(screen, nullptr);
        if (std::lround(screen->devicePixelRatio() * 96) != dpi ||
            screen->geometry().size() * screen->devicePixelRatio() != pixels)
            GTEST_SKIP() << "the session's screen is not " << pixels.width() << "x" << pixels.height()
                         << " at " << dpi << " dpi";
        const char* shots = std::getenv("PELLAM_WINDOW_SHOTS");
        if (shots != nullptr)
            std::filesystem::create_directories(shots);
        DesktopPreferences::shared();
        AppearancePortal portal;
        ASSERT_TRUE(portal.registered()) << "another program owns the desktop portal";

        auto panel = settingsWindow();
        const QRect area = screen->availableGeometry();
        const std::string size = std::to_string(pixels.width()) + "x" + std::to_string(pixels.height()) +
                                 "@" + std::to_string(dpi);
        for (const char* code : {"en", "de", "fr", "es", "ja", "zh-Hans"}) {
            language.select(LanguageChoice::fixed(code));
            for (const bool dark : {false, true}) {
                portal.announce(dark ? 1 : 2);
                ASSERT_TRUE(test::waitUntil([&] { return Lume::prefersDark() == dark; }));
                const std::string name =
                    std::string("settings-") + code + "-" + (dark ? "dark" : "light") + "-" + size;
                const QImage image = picture(*panel, name + ".png");
                EXPECT_EQ(corner(image), toQColor(Lume::content.resolved(dark)).rgb()) << name;

                const QRect frame = panel->frameGeometry();
                std::cout << "[ size     ] " << name << ": window " << panel->width() << "x"
                          << panel->height() << ", frame " << frame.width() << "x" << frame.height() << "+"
                          << frame.x() << "+" << frame.y() << " in " << area.width() << "x" << area.height()
                          << "+" << area.x() << "+" << area.y() << " (logical pixels), "
                          << qobject_cast<SettingsView*>(panel->content())->columns() << " column(s)"
                          << std::endl;
                EXPECT_LT(frame.top(), panel->geometry().top())
                    << name << ": the window manager's frame is known";
                EXPECT_TRUE(area.contains(frame)) << name;
                auto* content = panel->scrollArea()->widget();
                EXPECT_LE(content->width(), panel->scrollArea()->viewport()->width()) << name;
                for (const QWidget* widget : content->findChildren<QWidget*>()) {
                    if (!widget->isVisibleTo(content))
                        continue;
                    if (const auto why = cut(*widget))
                        ADD_FAILURE() << name << ": " << *why;
                    EXPECT_LE(widget->mapTo(content, QPoint(widget->width(), 0)).x(), content->width())
                        << name << ": " << widget->metaObject()->className() << " sticks out";
                }
            }
        }
    }
};

class LaptopSettingsWindow : public SettingsWindowFit {};
class ScaledSettingsWindow : public SettingsWindowFit {};
class DoubleScaledSettingsWindow : public SettingsWindowFit {};

TEST_F(LaptopSettingsWindow, FitsTheScreenWithNoTextCutInEveryLanguageLightAndDark) {
    checkEveryLanguageAndAppearance({1366, 768}, 96);
}

TEST_F(ScaledSettingsWindow, FitsTheScreenWithNoTextCutInEveryLanguageLightAndDark) {
    checkEveryLanguageAndAppearance({1920, 1080}, 144);
}

// 960x540 points: two columns still, scrolling.
TEST_F(DoubleScaledSettingsWindow, FitsTheScreenWithNoTextCutInEveryLanguageLightAndDark) {
    checkEveryLanguageAndAppearance({1920, 1080}, 192);
}

TEST_F(WindowsDesktopTest, SettingsAndWelcomeFollowTheDesktopsAppearanceAsItChanges) {
    // Listening before the portal appears, as at a program's start on a desktop without one.
    DesktopPreferences::shared();
    AppearancePortal portal;
    ASSERT_TRUE(portal.registered()) << "another program owns the desktop portal";
    ASSERT_FALSE(DesktopPreferences::shared().prefersDark());
    const QRgb light = toQColor(Lume::content.resolved(false)).rgb();
    const QRgb dark = toQColor(Lume::content.resolved(true)).rgb();

    auto panel = settingsWindow();
    auto welcome = welcomeWindow();
    for (const char* code : {"en", "de"}) {
        language.select(code == std::string("en") ? LanguageChoice::automatic()
                                                  : LanguageChoice::fixed(code));
        const std::string suffix = code == std::string("en") ? "" : std::string("-") + code;

        portal.announce(2);
        ASSERT_TRUE(test::waitUntil([] { return !Lume::prefersDark(); }));
        EXPECT_EQ(corner(picture(*panel, "settings" + suffix + "-light.png")), light) << code;
        // The windows were open when the appearance changed: they follow without being rebuilt.
        portal.announce(1);
        ASSERT_TRUE(test::waitUntil([] { return Lume::prefersDark(); }));
        EXPECT_EQ(corner(picture(*panel, "settings" + suffix + "-dark.png")), dark) << code;
    }

    language.select(LanguageChoice::automatic());
    EXPECT_EQ(corner(picture(*welcome, "welcome-dark.png")), dark);
    portal.announce(2);
    ASSERT_TRUE(test::waitUntil([] { return !Lume::prefersDark(); }));
    EXPECT_EQ(corner(picture(*welcome, "welcome-light.png")), light);
}

TEST_F(WindowsDesktopTest, WithoutAccessibilityTheWelcomeWindowOpensInFrontAndClosesWhenItIsSwitchedOn) {
    AccessibilitySwitch accessibilitySwitch;
    ASSERT_TRUE(AccessibilitySwitch::set(false));
    auto pellam = test::PellamProcess::launch(home.path() / "pellam");
    ASSERT_TRUE(pellam);

    std::optional<std::string> welcome;
    ASSERT_TRUE(test::waitFor(
        [&] { return (welcome = windowTitled(pellam->pid(), "Welcome to Pellam")).has_value(); }, 20s))
        << pellam->log();

    // Centred in the screen's usable area (the tray panel takes the top 24 rows), give or take the
    // window manager's frame.
    const auto screen = test::runCommand("xdotool getdisplaygeometry");
    ASSERT_TRUE(screen && screen->status == 0);
    long screenWidth = 0, screenHeight = 0;
    std::istringstream(screen->output) >> screenWidth >> screenHeight;
    const auto frame = test::WindowGeometry::of(*welcome);
    ASSERT_TRUE(frame);
    EXPECT_NEAR(frame->x + frame->width / 2.0, screenWidth / 2.0, 4);
    EXPECT_NEAR(frame->y + frame->height / 2.0, 24 + (screenHeight - 24) / 2.0, 40);
    EXPECT_TRUE(test::waitFor(
        [&] {
            const auto active = test::runCommand("xdotool getactivewindow 2>/dev/null");
            return active && test::trimmed(active->output) == *welcome;
        },
        5s))
        << "the welcome window has the focus";

    ASSERT_TRUE(AccessibilitySwitch::set(true));
    const auto switchedOn = std::chrono::steady_clock::now();
    ASSERT_TRUE(test::waitFor([&] { return !windowTitled(pellam->pid(), "Welcome to Pellam"); }, 5s))
        << pellam->log();
    // The poll looks once a second; the check itself takes a bus round trip or two.
    EXPECT_LT(std::chrono::steady_clock::now() - switchedOn, 2500ms);
    EXPECT_TRUE(pellam->waitForLog("access granted; Pellam running", 2s)) << pellam->log();
}

} // namespace
} // namespace pellam
