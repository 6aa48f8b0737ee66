#include "SingleInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

namespace pellam {

namespace {

// A running one on its way out answers nothing and then frees the name: a few turns catch that.
constexpr int claimAttempts = 3;

} // namespace

SingleInstance::SingleInstance(QString service, QObject* parent)
    : QObject(parent), service_(std::move(service)) {}

SingleInstance::~SingleInstance() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Released here rather than left to the bus noticing the exit, so that a start right after a quit
    // finds the name free.
    if (owner_)
        bus.interface()->unregisterService(service_);
    if (exported_)
        bus.unregisterObject(QString::fromLatin1(objectPath));
}

SingleInstance::Outcome SingleInstance::start(std::chrono::milliseconds timeout) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || bus.interface() == nullptr) {
        reason_ = bus.lastError().message();
        return Outcome::alone;
    }
    // The object before the name: whoever sees the name finds the method behind it.
    const QString path = QString::fromLatin1(objectPath);
    exported_ = bus.registerObject(path, this, QDBusConnection::ExportScriptableSlots);
    if (!exported_) {
        reason_ = QStringLiteral("cannot export %1").arg(path);
        return Outcome::alone;
    }
    for (int attempt = 0; attempt < claimAttempts; ++attempt) {
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> claim =
            bus.interface()->registerService(service_, QDBusConnectionInterface::DontQueueService,
                                             QDBusConnectionInterface::DontAllowReplacement);
        if (!claim.isValid()) {
            reason_ = claim.error().message();
            return Outcome::alone;
        }
        if (claim.value() == QDBusConnectionInterface::ServiceRegistered) {
            owner_ = true;
            return Outcome::owner;
        }
        const QDBusMessage reply =
            bus.call(QDBusMessage::createMethodCall(service_, path, QString::fromLatin1(interfaceName),
                                                    QStringLiteral("ShowSettings")),
                     QDBus::Block, static_cast<int>(timeout.count()));
        if (reply.type() == QDBusMessage::ReplyMessage) {
            bus.unregisterObject(path);
            exported_ = false;
            return Outcome::handedOver;
        }
        reason_ = reply.errorMessage();
        const QDBusReply<bool> held = bus.interface()->isServiceRegistered(service_);
        if (!held.isValid() || held.value())
            break;
    }
    return Outcome::noAnswer;
}

void SingleInstance::ShowSettings() {
    if (onShowSettings)
        onShowSettings();
}

} // namespace pellam
