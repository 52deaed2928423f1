#pragma once

#include <QString>

// A placeholder for a meeting call whose SDK call does not exist yet: it has its own
// id, shows in the call list at once and may be ended by the user.
class VQX3PreparativeCallSession {
public:
    VQX3PreparativeCallSession(QString address, qint64 preparativeCallId)
        : m_remoteAddress(std::move(address)), m_callId(preparativeCallId) {}

    bool isCancelled() const { return m_cancelled; }
    void setCancelled(bool cancelled) { m_cancelled = cancelled; }
    qint64 callId() const { return m_callId; }
    QString remoteAddress() const { return m_remoteAddress; }
    void setRemoteAddress(const QString& address) { m_remoteAddress = address; }

private:
    QString m_remoteAddress;
    qint64 m_callId = 0;
    bool m_cancelled = false;
};
