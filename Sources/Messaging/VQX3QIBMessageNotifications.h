#pragma once

#include "Platform/Desktop/UserNotificationCenter.h"
#include "Platform/VornuKexcore/Messaging/KXMessagingService.h"
#include "Platform/VornuKexcore/Presence/KXPresence.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class VQX3MessagingConversation;
class VQX3QIBMessagingManager;

// The messaging manager's desktop notifications: one a conversation for its newest
// message, with the picture of its file; a click or a reply on one; the conversations
// announced at start-up; and the note about messages held back while the own presence
// was Do Not Disturb. The messaging manager derives from it.
class VQX3QIBMessageNotifications {
public:
    // How long a new message's notification waits for the contacts to name its sender.
    static constexpr double SenderNameWaitSeconds = 2.0;
    // Shows (or updates) the conversation's one system notification for the message.
    void setupNotificationWithMessage(const std::shared_ptr<KXMessage>& message,
                                      const std::shared_ptr<VQX3MessagingConversation>& conversation);
    // A click on the body opens the conversation; a typed reply is sent to it.
    void didClickOnNotification(const UserNotificationPtr& notification);
    void didReplyOnNotification(const UserNotificationPtr& notification);
    // After Do Not Disturb ends, says once that messages may have arrived meanwhile.
    void presenceStatusDidChange(const KXPresencePtr& presence);
    bool newMessagesDuringDND() const { return m_newMessagesDuringDND; }
    // At start-up: the registered conversations with messages newer than the last
    // activity wait for their messages, then each is announced once.
    void findNewMessagesInConversations();
    QList<std::shared_ptr<VQX3MessagingConversation>> conversationsWithNewMessagesSinceLastAccessTime() const {
        return m_conversationsWithNewMessagesSinceLastAccessTime;
    }
    bool notificationsDelivered() const { return m_notificationsDelivered; }
    QHash<QString, UserNotificationPtr> notificationToConversationIdMap() const {
        return m_notificationToConversationIdMap;
    }
    // The text of a message's notification: its body, or with attachments the body (cut
    // at 36 characters) over the first attachment's name in parentheses (cut at 36).
    static QString notificationMessageForMessage(const QString& body, const QStringList& attachmentNames);
    // The picture of an attachment by its name's extension.
    static QString notificationImageForAttachment(const QString& attachmentName);

protected:
    VQX3QIBMessageNotifications() = default;
    ~VQX3QIBMessageNotifications() = default;

    QHash<QString, UserNotificationPtr> m_notificationToConversationIdMap;
    bool m_newMessagesDuringDND = false;
    QList<std::shared_ptr<VQX3MessagingConversation>> m_conversationsWithNewMessagesSinceLastAccessTime;
    bool m_notificationsDelivered = false;
    std::shared_ptr<KXMessagingAttachment> m_lastThumbnailDownload;

private:
    VQX3QIBMessagingManager& messagingManager();

    // Gives the notification the picture of the message's file, or of its thumbnail once
    // downloaded, and delivers it.
    void deliverNotificationWithPicture(const UserNotificationPtr& notification,
                                        const std::shared_ptr<KXMessage>& message);
};
