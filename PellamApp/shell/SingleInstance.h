#pragma once

#include <chrono>
#include <functional>

#include <QObject>
#include <QString>

namespace pellam {

// The one tray Pellam of a desktop session. The first start owns a well-known name on the session bus,
// with an object behind it whose ShowSettings opens the settings window; a later start finds the name
// taken, asks its owner to show the settings and ends, so one program saves the usage log and one icon
// sits in the tray. The name goes with its owner: released when this is destroyed, and by the bus when
// the process ends any other way.
//
// Any program of the user's own session may call ShowSettings: it only opens a window, so no caller is
// checked.
class SingleInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.pellam.Pellam")

public:
    enum class Outcome {
        owner,      // this process holds the name: run
        handedOver, // the running one shows its settings: end
        noAnswer,   // the running one did not answer: end, with an error
        alone,      // no session bus to hold a name on: run
    };

    static constexpr const char* interfaceName = "org.pellam.Pellam";
    static constexpr const char* objectPath = "/org/pellam/Pellam";

    explicit SingleInstance(QString service, QObject* parent = nullptr);
    ~SingleInstance() override;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the name, or asks its owner to show the settings, waiting up to `timeout` for the answer.
    Outcome start(std::chrono::milliseconds timeout);
    // Why the last start did not end as owner, for the log or the terminal.
    const QString& reason() const { return reason_; }

    // What a ShowSettings call from a later start runs.
    std::function<void()> onShowSettings;

public slots:
    Q_SCRIPTABLE void ShowSettings();

private:
    QString service_;
    QString reason_;
    bool exported_ = false;
    bool owner_ = false;
};

} // namespace pellam
