#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Platform/VornuKexcore/Conference/KXChat.h"
#include "Sources/ConferenceUI/VQX3ConferenceWindowChatView.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class KXParticipant;
class VQX3AlertHandler;
class VQX3CallSession;
class VQX3Timer;

// Told of the chat's unread counts and asked to open the chat area.
class VQX3ConferenceWindowChatViewControllerDelegate {
public:
    virtual ~VQX3ConferenceWindowChatViewControllerDelegate() = default;
    virtual void counterDidUpdate() = 0;
    virtual void showChatContainer() = 0;
};

inline const QString VQX3ConferenceChatNotificationResponseKey =
    QStringLiteral("VQX3ConferenceChatNotificationResponseKey");
inline const QString VQX3ConferenceChatNotificationResponsePublicChat =
    QStringLiteral("VQX3ConferenceChatNotificationResponsePublicChat");

// The chat of one conference window over the meeting's chat: the public conversation
// and one private conversation per partner, which one is shown, the unread counts, the
// partners' presence (polled every 5 seconds), sending, and system notifications for
// new messages that can be clicked or answered.
class VQX3ConferenceWindowChatViewController : public QObject, public VQX3ConferenceWindowChatViewDelegate {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConferenceWindowChatViewController");
    static constexpr double ParticipantPollInterval = 5.0;
    static constexpr int MaximumMessageLength = 1024;
    // The conference-chat kind of system notification.
    static constexpr int UserNotificationType = 8;

    // A message that could not be sent is shown on the given alert presenter.
    VQX3ConferenceWindowChatViewController(const std::shared_ptr<VQX3CallSession>& callSession,
                                           VQX3AlertHandler& alerts);
    ~VQX3ConferenceWindowChatViewController() override;

    VQX3ConferenceWindowChatView* chatView() const { return m_chatView; }
    void setChatViewControllerDelegate(VQX3ConferenceWindowChatViewControllerDelegate* delegate) {
        m_delegate = delegate;
    }
    std::shared_ptr<KXChat> chat() const { return m_chat; }

    quint64 unreadMessageCounter() const;
    void setUnreadMessageCounter(quint64) {}
    quint64 publicChatUnreadMessageCounter() const { return m_publicUnread; }
    void setPublicChatUnreadMessageCounter(quint64 count);
    quint64 unreadMessagesCountForParticipantId(const QString& participantId) const;
    void markCurrentChatAsRead();
    std::shared_ptr<KXParticipant> activeChatParticipant() const { return m_privateParticipant; }
    const QList<std::shared_ptr<KXChatMessage>>& currentConversation() const;
    bool isChatAvailable() const { return m_chatAvailable; }

    // The view's requests.
    void setupPrivateChatWithParticipant(const std::shared_ptr<KXParticipant>& participant) override;
    void retrieveParticipantsWithCompletionHandler(
        std::function<void(const std::optional<QList<std::shared_ptr<KXParticipant>>>&)> handler) override;
    bool hasUnreadMessages(const std::shared_ptr<KXParticipant>& participant) override;

    void showChatWithParticipant(const std::shared_ptr<KXParticipant>& participant);
    // Sends the input's text (Return); blank text stays and nothing is sent.
    void sendInput();
    void sendMessage(const QString& text);
    void sendPrivateMessageWithString(const QString& text, const std::shared_ptr<KXParticipant>& participant);
    void setChatAvailable(bool available);
    void setPrivateChatAvailable(bool available, const std::shared_ptr<KXParticipant>& participant);
    void setPlaceholderStringForChatWithParticipant(const std::shared_ptr<KXParticipant>& participant);
    void clearChatTextView();
    void startParticipantListTimer();
    void stopParticipantListTimer();
    void pollParticipants();
    bool isTableViewVisible() const;
    bool shouldShowNotification() const;
    // The informative text of the system notification for new messages.
    static QString notificationTextForMessages(const QList<std::shared_ptr<KXChatMessage>>& messages, bool publicChat);
    // Text cut to the input's limit without splitting a character.
    static QString truncatedInput(const QString& text);

    // The meeting chat's callbacks.
    void chatDidReportServiceAvailable();
    void chatDidReportServiceUnavailable();
    void publicMessagesDidChange(KXDataSetChangeType changeType, const QList<std::shared_ptr<KXChatMessage>>& messages);
    void privateMessagesDidChange(KXDataSetChangeType changeType,
                                  const QList<std::shared_ptr<KXChatMessage>>& messages);

private:
    class ChatDelegate;
    void reload(bool scrollToTheLastMessage);
    void increaseUnreadMessagesCountForParticipantId(const QString& participantId);
    void clearUnreadMessagesCountForParticipantId(const QString& participantId);
    void setupNotificationWithMessages(const QList<std::shared_ptr<KXChatMessage>>& messages, bool publicChat);
    void didActivateNotification(const Notification& notification, bool reply);
    void textDidChange();

    std::weak_ptr<VQX3CallSession> m_callSession;
    qint64 m_callId = 0;
    QPointer<VQX3ConferenceWindowChatView> m_chatView;
    VQX3ConferenceWindowChatViewControllerDelegate* m_delegate = nullptr;
    VQX3AlertHandler& m_alerts;
    std::shared_ptr<KXChat> m_chat;
    std::shared_ptr<ChatDelegate> m_chatDelegate;
    bool m_chatAvailable = true;
    QList<std::shared_ptr<KXChatMessage>> m_publicMessages;
    QHash<QString, QList<std::shared_ptr<KXChatMessage>>> m_conversations;
    QHash<QString, quint64> m_unreadMessages;
    std::shared_ptr<KXParticipant> m_privateParticipant;
    quint64 m_publicUnread = 0;
    std::unique_ptr<VQX3Timer> m_obtainParticipantListTimer;
    std::vector<ObserverToken> m_tokens;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
