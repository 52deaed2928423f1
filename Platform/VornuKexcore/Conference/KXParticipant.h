/*
 * Holds the id, display name and address of one person on a call, with a weak link to the delegate
 * that observes them. The id and the local-user flag stay as constructed, while a subclass may
 * replace name and address together through setIdentity.
 */
#pragma once

#include <QString>

#include <memory>

class KXParticipantDelegate;

// Somebody on a call or in a conference.
class KXParticipant : public std::enable_shared_from_this<KXParticipant> {
public:
    KXParticipant(QString participantId, QString displayName, QString address, bool localUser)
        : m_participantId(std::move(participantId)), m_displayName(std::move(displayName)),
          m_address(std::move(address)), m_localUser(localUser) {}
    virtual ~KXParticipant() = default;

    QString participantId() const { return m_participantId; }
    QString displayName() const { return m_displayName; }
    QString address() const { return m_address; }
    bool isLocalUser() const { return m_localUser; }

    // Gives null when no delegate was set or the delegate has since been destroyed, so test the
    // result before use.
    std::shared_ptr<KXParticipantDelegate> participantDelegate() const { return m_participantDelegate.lock(); }
    void setParticipantDelegate(std::weak_ptr<KXParticipantDelegate> delegate) {
        m_participantDelegate = std::move(delegate);
    }

protected:
    void setIdentity(const QString& displayName, const QString& address) {
        m_displayName = displayName;
        m_address = address;
    }

private:
    QString m_participantId;
    QString m_displayName;
    QString m_address;
    bool m_localUser = false;
    std::weak_ptr<KXParticipantDelegate> m_participantDelegate;
};
