#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <memory>

// A desktop notification server of the tests' own on the test run's session bus: it
// takes the name org.freedesktop.Notifications on a connection of its own, records
// every Notify and CloseNotification, and emits ActionInvoked and NotificationClosed
// on request, as a desktop does when the user acts.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        uint id = 0;
        QString appName;
        uint replacesId = 0;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
        QString appIcon;
    };

    FakeNotificationServer();
    ~FakeNotificationServer() override;

    // Whether the name was taken (false without a session bus).
    bool isRunning() const { return m_running; }

    // What GetCapabilities answers.
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("sound")};
    QList<Shown> notified;
    QList<uint> closed;
    // The notifications shown now, by id.
    QList<uint> open() const { return m_open; }

    // The user pressed a button (or the body, "default").
    void invokeAction(uint id, const QString& actionKey);
    // The user closed it (reason 2).
    void dismiss(uint id);

public Q_SLOTS:
    Q_SCRIPTABLE uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                             const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout);
    Q_SCRIPTABLE void CloseNotification(uint id);
    Q_SCRIPTABLE QStringList GetCapabilities();
    Q_SCRIPTABLE QString GetServerInformation(QString& vendor, QString& version, QString& protocolVersion);

private:
    void emitSignal(const QString& name, const QVariantList& arguments);

    std::unique_ptr<QDBusConnection> m_bus;
    QList<uint> m_open;
    uint m_next = 7;
    bool m_running = false;
};
