#include "DesktopPreferences.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <QDBusMessage>
#include <QDBusVariant>
#include <QMetaType>

#include "Log.h"

namespace pellam {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
const QString gnomeInterfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");

// Short, so a portal that hangs cannot hold up the start for long; read at start only.
constexpr int callTimeoutMs = 300;

// The portal's "color-scheme" value for a dark preference (0 is none, 2 is light).
constexpr uint preferDark = 1;

// The older Read method wraps the value in one more variant than ReadOne; peel off every layer.
QVariant unwrapped(QVariant value) {
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

bool isInteger(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::UInt:
    case QMetaType::Int:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::Short:
    case QMetaType::ULongLong:
    case QMetaType::LongLong:
        return true;
    default:
        return false;
    }
}

} // namespace

DesktopPreferences& DesktopPreferences::shared() {
    static DesktopPreferences instance;
    return instance;
}

DesktopPreferences::DesktopPreferences() : DesktopPreferences(QDBusConnection::sessionBus()) {}

DesktopPreferences::DesktopPreferences(const QDBusConnection& bus) : bus_(bus) {
    if (!bus_.isConnected())
        return;
    // QtDBus resolves the slot's parameter types by name, and some Qt 6 releases leave QDBusVariant's
    // name unknown until something registers it; without this the subscription fails in a process
    // that has not yet received a variant.
    qRegisterMetaType<QDBusVariant>();
    // Listen first, so a change made while the values are read is not lost.
    if (!bus_.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                      SLOT(settingChanged(QString, QString, QDBusVariant))))
        Log::error("cannot follow the desktop's appearance settings");
    read();
}

bool DesktopPreferences::reduceMotion() const {
    const char* forced = std::getenv("PELLAM_REDUCE_MOTION");
    if (forced && std::strcmp(forced, "1") == 0)
        return true;
    return !animationsEnabled_;
}

bool DesktopPreferences::prefersDark() const {
    return dark_;
}

void DesktopPreferences::read() {
    const std::array<std::pair<QString, QString>, 2> settings{
        {{appearanceGroup, colorSchemeKey}, {gnomeInterfaceGroup, animationsKey}}};
    for (const auto& setting : settings) {
        const QString& group = setting.first;
        const QString& key = setting.second;
        auto call = [&](const QString& method) {
            QDBusMessage message =
                QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, method);
            message << group << key;
            return bus_.call(message, QDBus::Block, callTimeoutMs);
        };
        QDBusMessage reply = call(QStringLiteral("ReadOne"));
        // Portals before version 2 have only Read.
        if (reply.type() == QDBusMessage::ErrorMessage &&
            reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod"))
            reply = call(QStringLiteral("Read"));
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            apply(group, key, unwrapped(reply.arguments().constFirst()));
            continue;
        }
        // No portal, or one that does not answer: do not wait again for the next setting. A missing
        // key is the portal's own error and leaves the others worth asking.
        const QString error = reply.errorName();
        if (!error.startsWith(QLatin1String("org.freedesktop.portal.")))
            return;
    }
}

bool DesktopPreferences::apply(const QString& group, const QString& key, const QVariant& value) {
    if (group == appearanceGroup && key == colorSchemeKey) {
        const bool dark = isInteger(value) && value.toULongLong() == preferDark;
        const bool changed = dark != dark_;
        dark_ = dark;
        return changed;
    }
    if (group == gnomeInterfaceGroup && key == animationsKey) {
        // Anything but a boolean leaves animations on.
        const bool enabled = value.typeId() != QMetaType::Bool || value.toBool();
        const bool changed = enabled != animationsEnabled_;
        animationsEnabled_ = enabled;
        return changed;
    }
    return false;
}

void DesktopPreferences::settingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
    if (apply(group, key, unwrapped(value.variant())))
        emit changed();
}

} // namespace pellam

#include "moc_DesktopPreferences.cpp"
