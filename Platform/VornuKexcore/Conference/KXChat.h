#pragma once

#include "Platform/VornuKexcore/KXTypes.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class KXChat;
class KXConference;
class KXParticipant;
class SimulatedConferenceBridge;
struct SimulatedConferenceEvent;

// One message of a meeting's chat: to everyone, or to one participant.
class KXChatMessage {
public:
    KXChatMessage(QString message, std::shared_ptr<KXParticipant> sender, std::shared_ptr<KXParticipant> recipient,
                  QDateTime time)
        : m_message(std::move(message)), m_sender(std::move(sender)), m_recipient(std::move(recipient)),
          m_time(std::move(time)) {}
    QString message() const { return m_message; }
    std::shared_ptr<KXParticipant> sender() const { return m_sender; }
    // The addressee of a private message; none for a message to everyone.
    std::shared_ptr<KXParticipant> recipient() const { return m_recipient; }
    QDateTime time() const { return m_time; }

private:
    QString m_message;
    std::shared_ptr<KXParticipant> m_sender;
    std::shared_ptr<KXParticipant> m_recipient;
    QDateTime m_time;
};

// Told of the chat's service and of its messages; always later, on the main thread.
class KXChatDelegate {
public:
    using ChangeType = KXDataSetChangeType;
    virtual ~KXChatDelegate() = default;
    virtual void chatDidReportServiceAvailable(KXChat& chat) = 0;
    virtual void chatDidReportServiceUnavailable(KXChat& chat) = 0;
    virtual void chatPublicMessagesDidChange(KXChat&, ChangeType, const QList<std::shared_ptr<KXChatMessage>>&) {}
    virtual void chatPrivateMessagesDidChange(KXChat&, ChangeType, const QList<std::shared_ptr<KXChatMessage>>&) {}
};

// The chat of the meeting a call is in: messages to everyone, private messages to one
// participant, and who can be written to. A sent message comes back through the
// delegate like any other.
class KXChat : public std::enable_shared_from_this<KXChat> {
public:
    using ParticipantsHandler = std::function<void(const std::optional<QList<std::shared_ptr<KXParticipant>>>&)>;

    explicit KXChat(std::weak_ptr<KXConference> conference) : m_conference(std::move(conference)) {}

    QList<std::shared_ptr<KXChatMessage>> publicMessages() const { return m_publicMessages; }
    QList<std::shared_ptr<KXChatMessage>> privateMessages() const { return m_privateMessages; }
    std::shared_ptr<KXChatDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<KXChatDelegate> delegate) { m_delegate = std::move(delegate); }
    bool isServiceAvailable() const { return m_available; }

    // The participants of the meeting, the local user included; none while the call is
    // not in a meeting.
    void getChatParticipantsWithCompletionHandler(ParticipantsHandler handler);
    void sendPublicMessage(const QString& message, KXCompletionHandler completionHandler);
    void sendPrivateMessage(const QString& message, const std::shared_ptr<KXParticipant>& participant,
                            KXCompletionHandler completionHandler);

private:
    friend class KXConference;
    // From the meeting's bridge, on the main thread.
    void receive(const SimulatedConferenceEvent& event);
    void send(const QString& message, const QString& recipientId, KXCompletionHandler completionHandler);

    std::weak_ptr<KXConference> m_conference;
    std::weak_ptr<KXChatDelegate> m_delegate;
    QList<std::shared_ptr<KXChatMessage>> m_publicMessages;
    QList<std::shared_ptr<KXChatMessage>> m_privateMessages;
    bool m_available = true;
};
