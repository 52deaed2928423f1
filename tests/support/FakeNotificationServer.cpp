#include "FakeNotificationServer.h"

#include <QDBusMessage>

namespace {
const QString ServiceName = QStringLiteral("org.freedesktop.Notifications");
const QString ObjectPath = QStringLiteral("/org/freedesktop/Notifications");
const QString ConnectionName = QStringLiteral("fake-notification-server");
} // namespace

FakeNotificationServer::FakeNotificationServer() {
    if (!QDBusConnection::sessionBus().isConnected()) {
        return;
    }
    m_bus =
        std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(QDBusConnection::SessionBus, ConnectionName));
    m_running = m_bus->isConnected() && m_bus->registerService(ServiceName) &&
                m_bus->registerObject(ObjectPath, this, QDBusConnection::ExportScriptableSlots);
}

FakeNotificationServer::~FakeNotificationServer() {
    if (m_bus) {
        m_bus->unregisterObject(ObjectPath);
        m_bus->unregisterService(ServiceName);
        m_bus.reset();
        QDBusConnection::disconnectFromBus(ConnectionName);
    }
}

uint FakeNotificationServer::Notify(const QString& appName, uint replacesId, const QString& appIcon,
                                    const QString& summary, const QString& body, const QStringList& actions,
                                    const QVariantMap& hints, int timeout) {
    // A notification shown now is replaced in place, under its id.
    const bool replacing = replacesId != 0 && m_open.contains(replacesId);
    const uint id = replacing ? replacesId : m_next++;
    notified.append({id, appName, replacesId, summary, body, actions, hints, timeout, appIcon});
    if (!replacing) {
        m_open.append(id);
    }
    return id;
}

void FakeNotificationServer::CloseNotification(uint id) {
    closed.append(id);
    if (m_open.removeOne(id)) {
        emitSignal(QStringLiteral("NotificationClosed"), {id, uint(3)});
    }
}

QStringList FakeNotificationServer::GetCapabilities() { return capabilities; }

QString FakeNotificationServer::GetServerInformation(QString& vendor, QString& version, QString& protocolVersion) {
    vendor = QStringLiteral("Lorimel tests");
    version = QStringLiteral("1");
    protocolVersion = QStringLiteral("1.2");
    return QStringLiteral("fake");
}

void FakeNotificationServer::invokeAction(uint id, const QString& actionKey) {
    emitSignal(QStringLiteral("ActionInvoked"), {id, actionKey});
}

void FakeNotificationServer::dismiss(uint id) {
    if (m_open.removeOne(id)) {
        emitSignal(QStringLiteral("NotificationClosed"), {id, uint(2)});
    }
}

void FakeNotificationServer::emitSignal(const QString& name, const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createSignal(ObjectPath, ServiceName, name);
    message.setArguments(arguments);
    m_bus->send(message);
}
