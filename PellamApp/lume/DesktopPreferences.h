#pragma once

#include <QObject>

namespace pellam {

// The desktop's reduce-motion and light/dark settings: the XDG desktop portal's appearance and GNOME's
// enable-animations, followed as they change. Without a portal: motion on, light appearance.
// PELLAM_REDUCE_MOTION=1 forces reduced motion (for tests and for desktops without the setting).
class DesktopPreferences : public QObject {
    Q_OBJECT

public:
    // The one instance, built on first use on the main thread.
    static DesktopPreferences& shared();

    bool reduceMotion() const;
    bool prefersDark() const;

signals:
    void changed();

private:
    DesktopPreferences();
    void read();

    bool animationsEnabled_ = true;
    bool dark_ = false;
};

} // namespace pellam
