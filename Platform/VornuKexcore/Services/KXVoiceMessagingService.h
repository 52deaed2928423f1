#pragma once

#include <QString>

#include <memory>

class KXUser;
class KXVoiceMessagingServiceDelegate;
class KXVoiceMessagingStatus;
class SimulatedCallServer;

// The user's mailbox: its number and the message-waiting indication.
class KXVoiceMessagingService : public std::enable_shared_from_this<KXVoiceMessagingService> {
public:
    KXVoiceMessagingService(std::weak_ptr<KXUser> user, std::shared_ptr<SimulatedCallServer> server);

    QString voicemailNumber() const { return m_number; }
    std::shared_ptr<KXVoiceMessagingStatus> voiceMessagingStatus() const { return m_status; }
    bool isAvailable() const { return m_available; }
    std::shared_ptr<KXVoiceMessagingServiceDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<KXVoiceMessagingServiceDelegate> delegate) { m_delegate = std::move(delegate); }

private:
    friend class KXSimulatedEndpoint;
    friend class KXUser;
    void setAvailable(bool available);
    void messageWaitingChanged(bool waiting, int newMessages);

    std::weak_ptr<KXUser> m_user;
    std::shared_ptr<SimulatedCallServer> m_server;
    std::weak_ptr<KXVoiceMessagingServiceDelegate> m_delegate;
    std::shared_ptr<KXVoiceMessagingStatus> m_status;
    std::shared_ptr<KXVoiceMessagingStatus> m_heldStatus; // reported once the service is available
    QString m_number;
    bool m_available = false;
};
