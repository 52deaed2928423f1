#include "FakeStatusNotifierWatcher.h"

#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QThread>

namespace {
const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");
} // namespace

class StatusNotifierWatcherObject : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
public:
    QStringList registeredItems() const {
        QMutexLocker lock(&m_mutex);
        return m_items;
    }
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& serviceOrPath) {
        // An item names its service, or only its path on the caller's connection.
        const QString item =
            serviceOrPath.startsWith(QLatin1Char('/')) ? message().service() + serviceOrPath : serviceOrPath;
        {
            QMutexLocker lock(&m_mutex);
            m_items << item;
        }
        emit StatusNotifierItemRegistered(item);
    }
    void RegisterStatusNotifierHost(const QString&) { emit StatusNotifierHostRegistered(); }

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString& item);
    void StatusNotifierItemUnregistered(const QString& item);
    void StatusNotifierHostRegistered();

private:
    mutable QMutex m_mutex;
    QStringList m_items;
};

FakeStatusNotifierWatcher::FakeStatusNotifierWatcher()
    : m_thread(std::make_unique<QThread>()),
      m_bus(
          QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-status-notifier-watcher"))) {
    if (!m_bus.isConnected()) {
        return;
    }
    m_thread->start();
    m_object = new StatusNotifierWatcherObject;
    m_object->moveToThread(m_thread.get());
    QObject::connect(m_thread.get(), &QThread::finished, m_object, &QObject::deleteLater);
    // Registered from its own thread, where the calls reach it.
    QMetaObject::invokeMethod(
        m_object,
        [this] {
            m_running = m_bus.registerObject(WatcherPath, m_object,
                                             QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                                 QDBusConnection::ExportAllProperties) &&
                        m_bus.registerService(WatcherService);
        },
        Qt::BlockingQueuedConnection);
}

FakeStatusNotifierWatcher::~FakeStatusNotifierWatcher() {
    if (m_bus.isConnected()) {
        m_bus.unregisterService(WatcherService);
        m_bus.unregisterObject(WatcherPath);
    }
    m_thread->quit();
    m_thread->wait(); // the object goes with the thread's end
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-status-notifier-watcher"));
}

QStringList FakeStatusNotifierWatcher::registeredItems() const {
    return m_object ? m_object->registeredItems() : QStringList();
}

#include "FakeStatusNotifierWatcher.moc"
