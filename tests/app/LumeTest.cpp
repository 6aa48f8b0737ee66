#include "lume/Lume.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRawFont>
#include <QThread>
#include <gtest/gtest.h>

#include "desktop/support/EventLoop.h"
#include "lume/DesktopPreferences.h"
#include "lume/LumeFocusRing.h"
#include "lume/LumeFont.h"
#include "lume/LumePrimaryButtonStyle.h"
#include "lume/LumeSecondaryButtonStyle.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace pellam {
namespace {

using test::ScopedEnv;

TEST(Lume, AdaptiveColorsTakeTheirHexValuesPerAppearance) {
    EXPECT_EQ(Lume::accent.resolved(false), (Color{0x77 / 255.0, 0x88 / 255.0, 0x9A / 255.0, 1}));
    EXPECT_EQ(Lume::accent.resolved(true), (Color{0x9B / 255.0, 0xAD / 255.0, 0xC0 / 255.0, 1}));
    EXPECT_EQ(Lume::inkSecondary.resolved(true), (Color{0xEB / 255.0, 0xEB / 255.0, 0xF5 / 255.0, 0.84}));
    EXPECT_EQ(Lume::success.resolved(Lume::prefersDark()), Lume::success.resolved());
}

TEST(Lume, MotionIsAbsentWhileReduced) {
    {
        ScopedEnv reduce("PELLAM_REDUCE_MOTION", "1");
        EXPECT_TRUE(Lume::Motion::reduced());
        EXPECT_FALSE(Lume::Motion::standard());
        EXPECT_FALSE(Lume::Motion::fast());
        EXPECT_FALSE(Lume::Motion::spring());
    }
    ScopedEnv unset("PELLAM_REDUCE_MOTION", std::nullopt);
    if (Lume::Motion::reduced())
        GTEST_SKIP() << "this desktop asks for reduced motion";
    ASSERT_TRUE(Lume::Motion::standard() && Lume::Motion::fast() && Lume::Motion::spring());
    EXPECT_DOUBLE_EQ(Lume::Motion::standard()->duration, 0.2);
    EXPECT_DOUBLE_EQ(Lume::Motion::fast()->duration, 0.13);
    EXPECT_EQ(Lume::Motion::spring()->kind, Lume::Motion::Curve::Kind::spring);
    EXPECT_DOUBLE_EQ(Lume::Motion::spring()->duration, 0.34);
    EXPECT_DOUBLE_EQ(Lume::Motion::spring()->dampingFraction, 0.78);
}

// Qt keeps font sizes whole; fractional ones must still come out exact, in measuring and in drawing.
TEST(LumeFont, FractionalSizesAreExact) {
    for (const double size : {9.5, 11.0, 11.5, 16.5, 10.25}) {
        const LumeFont font(size, LumeFont::Weight::semibold);
        EXPECT_DOUBLE_EQ(QRawFont::fromFont(font.font()).pixelSize() * font.scale(), size) << size;
    }
    // A text twice as large measures twice as wide.
    const QString text = QStringLiteral("Reading menus");
    EXPECT_NEAR(LumeFont(16.5).width(text), LumeFont(33).width(text) / 2, 0.01);
    EXPECT_NEAR(LumeFont(16.5).height(), LumeFont(33).height() / 2, 0.01);
}

TEST(LumeButtons, DestructiveDefaultsFillOnlyWhatIsNotGiven) {
    const Lume::AdaptiveColor given = Lume::adaptive({0.1, 0.2, 0.3, 1}, {0.1, 0.2, 0.3, 1});
    const LumePrimaryButtonStyle destructive(given, std::nullopt, std::nullopt, true);
    EXPECT_EQ(destructive.fill, given);
    EXPECT_EQ(destructive.hoverFill.resolved(false), Lume::destructiveFillHover);
    EXPECT_EQ(destructive.hoverFill.resolved(true), Lume::destructiveFillHover);
    EXPECT_EQ(destructive.foreground.resolved(true), (Color{1, 1, 1, 1}));

    const LumePrimaryButtonStyle plain;
    EXPECT_EQ(plain.fill, Lume::accentButton);
    EXPECT_EQ(plain.hoverFill, Lume::accentButtonHover);
    EXPECT_EQ(plain.foreground, Lume::onAccent);
    EXPECT_EQ(plain.background({.hovered = true}), Lume::accentButtonHover);
    EXPECT_EQ(LumeSecondaryButtonStyle::background({.hovered = true}), Lume::elev);
    EXPECT_EQ(LumeSecondaryButtonStyle::background({}), Lume::elev2);
}

TEST(LumeButtons, OpacityAndPressScaleFollowTheState) {
    using State = LumePrimaryButtonStyle::State;
    struct Case {
        State state;
        double primary;
        double secondary;
    };
    const std::vector<Case> cases{
        {{}, 1, 1},
        {{.pressed = true}, 0.85, 0.8},
        {{.enabled = false, .pressed = true}, 0.45, 0.45},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(LumePrimaryButtonStyle::opacity(c.state), c.primary);
        EXPECT_DOUBLE_EQ(LumeSecondaryButtonStyle::opacity(c.state), c.secondary);
    }
    const State pressed{.pressed = true};
    {
        ScopedEnv reduce("PELLAM_REDUCE_MOTION", "1");
        EXPECT_DOUBLE_EQ(LumePrimaryButtonStyle::scale(pressed), 1);
        EXPECT_DOUBLE_EQ(LumeSecondaryButtonStyle::scale(pressed), 1);
    }
    EXPECT_DOUBLE_EQ(LumePrimaryButtonStyle::scale({}), 1);
    if (!Lume::Motion::reduced()) {
        EXPECT_DOUBLE_EQ(LumePrimaryButtonStyle::scale(pressed), 0.985);
    }
}

TEST(LumeFocusRing, DrawsOnlyWhenVisibleAndOnlyAroundTheControl) {
    const QRectF control(20, 20, 60, 30);
    auto draw = [&](bool visible) {
        QImage image(100, 70, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        LumeFocusRing{visible, 11, Lume::accentText}.paint(painter, control);
        return image;
    };
    const QImage hidden = draw(false);
    for (int y = 0; y < hidden.height(); ++y) {
        for (int x = 0; x < hidden.width(); ++x)
            ASSERT_EQ(hidden.pixelColor(x, y).alpha(), 0) << x << "," << y;
    }
    const QImage shown = draw(true);
    const QRect reach = LumeFocusRing::bounds(control).toRect();
    bool drawn = false;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const int alpha = shown.pixelColor(x, y).alpha();
            drawn = drawn || alpha > 0;
            if (!reach.contains(x, y)) {
                ASSERT_EQ(alpha, 0) << x << "," << y;
            }
        }
    }
    EXPECT_TRUE(drawn);
    EXPECT_EQ(shown.pixelColor(control.center().toPoint()).alpha(), 0);
    // The ring runs in the 3 points outside the control's top edge.
    EXPECT_GT(shown.pixelColor(QPoint(50, 18)).alpha(), 0);
}

// A session bus of our own, with nothing on it but what a test registers.
class PrivateBus {
public:
    PrivateBus() {
        const auto config = dir_.write("bus.conf", R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)");
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                       QStringLiteral("--config-file=") + QString::fromStdString(config.string())});
        if (!daemon_.waitForStarted(5000))
            return;
        while (!daemon_.canReadLine() && daemon_.waitForReadyRead(5000)) {
        }
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus() {
        for (const QString& name : names_)
            QDBusConnection::disconnectFromBus(name);
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.kill();
            daemon_.waitForFinished(5000);
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool running() const { return !address_.isEmpty(); }
    QDBusConnection connect() {
        static int count = 0;
        names_.push_back(QStringLiteral("lume-test-%1").arg(++count));
        return QDBusConnection::connectToBus(address_, names_.back());
    }

private:
    test::TempDir dir_;
    QProcess daemon_;
    QString address_;
    std::vector<QString> names_;
};

QDBusMessage settingChangedSignal(const QString& group, const QString& key, const QVariant& value) {
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                     QStringLiteral("org.freedesktop.portal.Settings"),
                                                     QStringLiteral("SettingChanged"));
    signal << group << key << QVariant::fromValue(QDBusVariant(value));
    return signal;
}

// The portal's Settings interface with fixed values. It answers on a thread of its own, so a caller
// blocked on the main thread gets its reply.
class FakePortal : public QDBusVirtualObject {
public:
    using Key = std::pair<QString, QString>;

    FakePortal(QDBusConnection bus, std::map<Key, QVariant> values, bool hasReadOne)
        : bus_(std::move(bus)), values_(std::move(values)), hasReadOne_(hasReadOne) {
        moveToThread(&thread_);
        thread_.start();
        bus_.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), this);
        bus_.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }
    ~FakePortal() override {
        bus_.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        bus_.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
        thread_.quit();
        thread_.wait();
    }

    void change(const QString& group, const QString& key, const QVariant& value) {
        bus_.send(settingChangedSignal(group, key, value));
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const bool readOne = message.member() == QLatin1String("ReadOne") && hasReadOne_;
        const bool read = message.member() == QLatin1String("Read");
        if (!readOne && !read) {
            connection.send(
                message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                         QStringLiteral("no such method")));
            return true;
        }
        const auto arguments = message.arguments();
        const auto found = values_.find({arguments.value(0).toString(), arguments.value(1).toString()});
        if (found == values_.end()) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                                     QStringLiteral("no such setting")));
            return true;
        }
        // Read answers with the value wrapped in one more variant.
        QVariant value = QVariant::fromValue(QDBusVariant(found->second));
        if (read)
            value = QVariant::fromValue(QDBusVariant(value));
        connection.send(message.createReply(value));
        return true;
    }

private:
    QDBusConnection bus_;
    std::map<Key, QVariant> values_;
    bool hasReadOne_;
    QThread thread_;
};

const FakePortal::Key colorScheme{"org.freedesktop.appearance", "color-scheme"};
const FakePortal::Key animations{"org.gnome.desktop.interface", "enable-animations"};

class DesktopPreferencesTest : public testing::Test {
protected:
    void SetUp() override {
        if (!bus_.running())
            GTEST_SKIP() << "dbus-daemon is not available";
    }

    PrivateBus bus_;
    ScopedEnv noForcing_{"PELLAM_REDUCE_MOTION", std::nullopt};
};

TEST_F(DesktopPreferencesTest, ReadsAppearanceAndAnimationsFromThePortal) {
    struct Case {
        const char* name;
        std::map<FakePortal::Key, QVariant> values;
        bool hasReadOne;
        bool dark;
        bool reduced;
    };
    const std::vector<Case> cases{
        {"dark, no animations",
         {{colorScheme, QVariant(1u)}, {animations, QVariant(false)}},
         true,
         true,
         true},
        {"older portal with Read only",
         {{colorScheme, QVariant(1u)}, {animations, QVariant(false)}},
         false,
         true,
         true},
        {"no preference", {{colorScheme, QVariant(0u)}, {animations, QVariant(true)}}, true, false, false},
        {"prefers light", {{colorScheme, QVariant(2u)}}, true, false, false},
        {"animations without a scheme", {{animations, QVariant(false)}}, true, false, true},
        {"mistyped values",
         {{colorScheme, QVariant(QStringLiteral("1"))}, {animations, QVariant(0u)}},
         true,
         false,
         false},
    };
    for (const auto& c : cases) {
        FakePortal portal(bus_.connect(), c.values, c.hasReadOne);
        const DesktopPreferences preferences(bus_.connect());
        EXPECT_EQ(preferences.prefersDark(), c.dark) << c.name;
        EXPECT_EQ(preferences.reduceMotion(), c.reduced) << c.name;
    }
}

TEST_F(DesktopPreferencesTest, FollowsChangedSettings) {
    FakePortal portal(bus_.connect(), {{colorScheme, QVariant(0u)}}, true);
    DesktopPreferences preferences(bus_.connect());
    int changes = 0;
    QObject::connect(&preferences, &DesktopPreferences::changed, [&] { ++changes; });

    // The same signal from another peer is not the portal's and changes nothing. The stranger's round
    // trip to the bus has its signal delivered before the portal's next one.
    QDBusConnection stranger = bus_.connect();
    stranger.send(settingChangedSignal(QStringLiteral("org.freedesktop.appearance"),
                                       QStringLiteral("color-scheme"), QVariant(1u)));
    stranger.call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
    // Sent once: the preferences listen from the moment they are built.
    portal.change(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"),
                  QVariant(false));
    EXPECT_TRUE(test::waitUntil([&] { return preferences.reduceMotion(); }));
    EXPECT_FALSE(preferences.prefersDark());

    portal.change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), QVariant(1u));
    EXPECT_TRUE(test::waitUntil([&] { return preferences.prefersDark(); }));
    // Another setting, or the same value again, is no change.
    portal.change(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("font-name"), QVariant(1u));
    portal.change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), QVariant(1u));
    portal.change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), QVariant(2u));
    EXPECT_TRUE(test::waitUntil([&] { return !preferences.prefersDark(); }));
    EXPECT_EQ(changes, 3);
}

TEST_F(DesktopPreferencesTest, FallsBackToLightWithMotionWithoutAPortal) {
    const DesktopPreferences onEmptyBus(bus_.connect());
    EXPECT_FALSE(onEmptyBus.prefersDark());
    EXPECT_FALSE(onEmptyBus.reduceMotion());

    const DesktopPreferences withoutBus(QDBusConnection(QStringLiteral("no-such-connection")));
    EXPECT_FALSE(withoutBus.prefersDark());
    EXPECT_FALSE(withoutBus.reduceMotion());
    ScopedEnv reduce("PELLAM_REDUCE_MOTION", "1");
    EXPECT_TRUE(withoutBus.reduceMotion());
}

} // namespace
} // namespace pellam
