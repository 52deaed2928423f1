// The messaging manager's desktop notifications: one a conversation for its newest
// message, a click or a reply on one, and the note about messages held back while the own
// presence was Do Not Disturb.

#include "VQX3QIBMessagingManager.h"

#include "VQX3MessagingParticipant.h"

#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Notifications/VQX3UserNotificationActivation.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/KXU/VQX3Log.h"

#include <QWidget>

#include <utility>

// --- System notifications -------------------------------------------------------------

void VQX3QIBMessagingManager::setupNotificationWithMessage(
    const std::shared_ptr<KXMessage>& message, const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    if (!message || !conversation) {
        return;
    }
    const QString conversationId = conversation->conversationId();
    // One notification object serves a conversation for all its messages: a later message
    // overwrites the text and title of the stored object and delivers it again.
    auto notification = m_notificationToConversationIdMap.value(conversationId);
    const bool isNew = !notification;
    // Read before anything below can move the date. Its validity decides at the end how the new
    // date is stored.
    const QDateTime lastActivity = lastActivityDate();
    unreadCountMayHaveChanged();
    if (isNew) {
        notification = std::make_shared<UserNotification>();
        notification->responsePlaceholder = VQX3LocalizedString("VQX3Common.Reply", "Reply");
        notification->hasReplyButton = true;
        notification->hasActionButton = true;
        notification->soundName = IncomingMessageSoundName;
        // This type is what isMessagingNotification looks for. Without it a click or a reply on
        // the notification would be ignored.
        notification->userInfo = {{VQX3UserNotificationTypeKey, MessagingUserNotificationType}};
    }
    // A notification delivered again is acted on anew.
    notification->activationType = UserNotification::ActivationType::None;
    notification->response.clear();
    notification->informativeText = notificationMessageForMessage(message->body(), message->attachmentNames());
    // The title names the person: while the contacts are still asked about the sender,
    // the notification waits for their answer (a moment at most), so that it does not
    // show the bare address of someone the contacts know.
    auto delivered = std::make_shared<bool>(false);
    // May be called twice, by the contact search and by the timer, and only the first call
    // delivers. The flag is shared by the copies of the lambda: the first exchange returns false
    // and sets it, the second returns true and leaves. The manager is held weakly, so a late timer
    // does nothing once it is gone.
    auto deliverNamed = [weak = weak_from_this(), conversation, notification, message, delivered] {
        auto self = weak.lock();
        if (!self || std::exchange(*delivered, true)) {
            return;
        }
        // The name is worked out again at delivery, so that a contact found during the wait
        // reaches the title.
        conversation->updateConversationName();
        notification->title = conversation->messagingConversationName();
        self->deliverNotificationWithPicture(notification, message);
    };
    // A message without a known participant, or one whose contact search was already answered, is
    // delivered at once.
    const auto sender = conversation->messagingParticipantForKXParticipant(message->fromParticipant());
    if (sender && !sender->isContactSearchAnswered()) {
        sender->searchContactForParticipantWithCompletionHandler(deliverNamed);
        dispatchAfter(SenderNameWaitSeconds, deliverNamed);
    } else {
        deliverNamed();
    }
    // A reused notification is in the map already. The click and reply handlers find the
    // conversation through this entry.
    if (isNew) {
        m_notificationToConversationIdMap.insert(conversationId, notification);
    }
    const QDateTime lastUpdate = conversation->latestEntryTimestamp();
    // A date that exists is moved through updateLastActivityDate. With none stored yet the
    // timestamp is written directly, but only a valid one, so a conversation without entries
    // leaves the setting unset.
    if (lastActivity.isValid()) {
        updateLastActivityDate(lastUpdate);
    } else if (lastUpdate.isValid()) {
        UserDefaults::standardUserDefaults().setObject(lastActivityDateKey(), lastUpdate);
    }
}

namespace {
// A null notification, or one whose type is another, is not ours. The note about Do Not Disturb
// carries the same type and passes too.
bool isMessagingNotification(const UserNotificationPtr& notification) {
    return notification && notification->userInfo.value(VQX3UserNotificationTypeKey).toInt() ==
                               VQX3QIBMessagingManager::MessagingUserNotificationType;
}
} // namespace

void VQX3QIBMessagingManager::didClickOnNotification(const UserNotificationPtr& notification) {
    if (!isMessagingNotification(notification)) {
        return;
    }
    // A search from value to key, comparing pointers: it needs the very object that was stored
    // when the notification was set up.
    const QString conversationId = m_notificationToConversationIdMap.key(notification);
    auto conversation = m_conversations.value(conversationId);
    // Only a click on the contents opens the window. Other kinds of activation are left alone
    // here.
    if (conversation && notification->activationType == UserNotification::ActivationType::ContentsClicked) {
        openConversationWindowForConversation(conversation);
    }
}

void VQX3QIBMessagingManager::didReplyOnNotification(const UserNotificationPtr& notification) {
    if (!isMessagingNotification(notification)) {
        return;
    }
    const QString conversationId = m_notificationToConversationIdMap.key(notification);
    auto conversation = m_conversations.value(conversationId);
    const QString text = notification->response;
    if (!conversation || text.isEmpty()) {
        return;
    }
    auto limits = limitsForProviderType(conversation->providerType());
    // A text of exactly the limit still goes: with a limit of 160, 160 characters are sent and 161
    // bring the alert. The size counts UTF-16 units, so an emoji outside the basic plane counts as
    // two.
    if (limits->messageLengthLimited() && limits->maxMessageLength() < text.size()) {
        VQX3AlertHandler::sharedInstance().showAlertWithTitle(
            VQX3LocalizedString("VQX3QIBToLongMessageErrorDescription", "Too long message. Message cannot be send."),
            QString(), QStringList{VQX3LocalizedString("VQX3Common.OK", "OK")}, QString(),
            QStringLiteral("alert-error-emblem"), {});
        // Leaves before the message body is set, so the refused text does not end up in the
        // conversation.
        return;
    }
    // The body must be set before sending, since sendMessage takes no text of its own. Someone who
    // replies has seen the messages, so they are marked as read without the window being opened.
    conversation->setMessageBody(text);
    conversation->sendMessage();
    conversation->markAllContentAsRead();
}

void VQX3QIBMessagingManager::presenceStatusDidChange(const KXPresencePtr& presence) {
    VQX3Log::debug(QStringLiteral("[%@] Own presence changed: %d"), ClassName,
                   presence ? int(presence->overallState()) : -1);
    // The note is due only when the presence is no longer Do Not Disturb and messages arrived
    // meanwhile. A null presence counts as not being in Do Not Disturb.
    if ((presence && presence->overallState() == KXPresenceState::DoNotDisturb) || !m_newMessagesDuringDND) {
        return;
    }
    auto notification = std::make_shared<UserNotification>();
    notification->soundName = IncomingMessageSoundName;
    notification->informativeText = VQX3LocalizedString("VQX3QIBNewMessagesArrivedWhileDND",
                                                        "New messages may have arrived while in Do not disturb");
    notification->userInfo = {{VQX3UserNotificationTypeKey, MessagingUserNotificationType}};
    if (auto center = userNotificationCenter()) {
        center->deliverNotification(notification);
    }
    // Cleared so that the next change of presence does not repeat the note. This happens even if
    // there was no notification center to show it.
    m_newMessagesDuringDND = false;
}
