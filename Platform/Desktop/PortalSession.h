#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

// What the desktop portal's sessions (a screen cast, a remote desktop) share: the
// session the portal opened, whether it started, its end, and the close that drops
// what is still asked. Main thread.
class PortalSession : public QObject {
    Q_OBJECT
public:
    explicit PortalSession(QObject* parent = nullptr) : QObject(parent) {}

    bool isOpen() const { return !m_session.isEmpty(); }
    bool isStarted() const { return m_started; }
    // Closes the session; nothing of it is called after.
    void close();

    // Called when the portal ends a session that had started (the person stopped it
    // from the desktop's own controls).
    std::function<void()> closed;

protected:
    // The session the portal answered CreateSession with; empty is a failure.
    bool takeSession(const QVariantMap& results);
    QString session() const { return m_session; }
    void setStarted() { m_started = true; }
    // What becomes of the one waiting for the start: told of the failure, or let go.
    virtual void failStart(const QString& error) = 0;
    virtual void dropStartHandler() = 0;

private Q_SLOTS:
    void onSessionClosed(const QVariantMap& details);

private:
    QString m_session;
    bool m_started = false;
};
