#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariant>

class QDBusVariant;

namespace pellam {

// The desktop's reduce-motion and light/dark settings: the XDG desktop portal's appearance and GNOME's
// enable-animations, followed as they change. Without a portal: motion on, light appearance.
// PELLAM_REDUCE_MOTION=1 forces reduced motion (for tests and for desktops without the setting).
class DesktopPreferences : public QObject {
    Q_OBJECT

public:
    // The one instance, built on first use on the main thread, reading the session bus.
    static DesktopPreferences& shared();

    // Reads the portal on `bus` (blocking briefly) and follows its changes.
    explicit DesktopPreferences(const QDBusConnection& bus);

    bool reduceMotion() const;
    bool prefersDark() const;

signals:
    void changed();

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    DesktopPreferences();
    void read();
    // True when the value changed what this object reports.
    bool apply(const QString& group, const QString& key, const QVariant& value);

    QDBusConnection bus_;
    bool animationsEnabled_ = true;
    bool dark_ = false;
};

} // namespace pellam
