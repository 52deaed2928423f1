// The messaging manager's desktop notifications: one a conversation for its newest
// message, a click or a reply on one, and the note about messages held back while the own
// presence was Do Not Disturb.

#include "VQX3QIBMessageNotifications.h"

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

void VQX3QIBMessageNotifications::setupNotificationWithMessage(
    const std::shared_ptr<KXMessage>& message, const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    // Nothing is shown without both: the conversation gives the id and the title, the message the
    // text and the picture.
    if (!message || !conversation) {
        return;
    }
    const QString conversationId = conversation->conversationId();
    // A conversation keeps one notification object while the map holds it. A later message
    // rewrites that object instead of making a second, and the click and reply handlers can still
    // find the conversation by its pointer.
    auto notification = m_notificationToConversationIdMap.value(conversationId);
    const bool isNew = !notification;
    // Taken before the calls below, so the choice at the end of the method rests on the date as it
    // stood on entry.
    const QDateTime lastActivity = messagingManager().lastActivityDate();
    messagingManager().unreadCountMayHaveChanged();
    if (isNew) {
        notification = std::make_shared<UserNotification>();
        notification->responsePlaceholder = VQX3LocalizedString("VQX3Common.Reply", "Reply");
        notification->hasReplyButton = true;
        notification->hasActionButton = true;
        notification->soundName = VQX3QIBMessagingManager::IncomingMessageSoundName;
        notification->userInfo = {
            {VQX3UserNotificationTypeKey, VQX3QIBMessagingManager::MessagingUserNotificationType}};
    }
    // A notification delivered again is acted on anew.
    notification->activationType = UserNotification::ActivationType::None;
    // The object is reused, so the text of an earlier reply would otherwise still be in it for
    // didReplyOnNotification to read.
    notification->response.clear();
    notification->informativeText = notificationMessageForMessage(message->body(), message->attachmentNames());
    // The title names the person: while the contacts are still asked about the sender,
    // the notification waits for their answer (a moment at most), so that it does not
    // show the bare address of someone the contacts know.
    auto delivered = std::make_shared<bool>(false);
    // Copies of this closure go to the contact search and to the timer, so the flag is shared
    // through a pointer: the first copy to run sets it and delivers, the others return. The
    // manager is held weakly, so a wait that outlives it ends with nothing shown.
    auto deliverNamed = [weak = messagingManager().weak_from_this(), conversation, notification, message, delivered] {
        auto self = weak.lock();
        if (!self || std::exchange(*delivered, true)) {
            return;
        }
        // The name is worked out again at delivery, before the title is read, so that a contact
        // found during the wait gets into the title.
        conversation->updateConversationName();
        notification->title = conversation->messagingConversationName();
        self->deliverNotificationWithPicture(notification, message);
    };
    const auto sender = conversation->messagingParticipantForKXParticipant(message->fromParticipant());
    if (sender && !sender->contact() && sender->contactsManager()) {
        // The contact sources answer one after the other (an earlier search may have had
        // only the first, empty answer): the notification goes with the first answer that
        // knows the sender, or with the wait's end. Without contacts nobody can name the
        // sender, and it goes at once.
        sender->searchContactForParticipantWithCompletionHandler(
            [weakSender = std::weak_ptr<VQX3MessagingParticipant>(sender), deliverNamed] {
                if (auto known = weakSender.lock(); known && known->contact()) {
                    deliverNamed();
                }
            });
        // The end of the wait, two seconds after the message. If an answer has already delivered
        // the notification, the shared flag turns this call into nothing; if not, it goes out
        // under the name the conversation has by then.
        dispatchAfter(SenderNameWaitSeconds, deliverNamed);
    } else {
        deliverNamed();
    }
    if (isNew) {
        // The entry ties a notification back to its conversation, since userInfo carries just the
        // notification's type and no id.
        m_notificationToConversationIdMap.insert(conversationId, notification);
    }
    const QDateTime lastUpdate = conversation->latestEntryTimestamp();
    // With a valid date on entry the manager moves it on. Without one, the conversation's
    // timestamp is written to the user defaults under the manager's key, and an invalid timestamp
    // is not stored there.
    if (lastActivity.isValid()) {
        messagingManager().updateLastActivityDate(lastUpdate);
    } else if (lastUpdate.isValid()) {
        UserDefaults::standardUserDefaults().setObject(messagingManager().lastActivityDateKey(), lastUpdate);
    }
}

namespace {
bool isMessagingNotification(const UserNotificationPtr& notification) {
    // A null notification fails the check, so the handlers below may read its fields once it has
    // passed.
    return notification && notification->userInfo.value(VQX3UserNotificationTypeKey).toInt() ==
                               VQX3QIBMessagingManager::MessagingUserNotificationType;
}
} // namespace

void VQX3QIBMessageNotifications::didClickOnNotification(const UserNotificationPtr& notification) {
    if (!isMessagingNotification(notification)) {
        return;
    }
    // A reverse lookup by pointer: key() walks the map and answers an empty id for a notification
    // that is not in it, such as the note shown after Do Not Disturb, which carries the same type
    // but belongs to no conversation.
    const QString conversationId = m_notificationToConversationIdMap.key(notification);
    auto conversation = messagingManager().conversationWithId(conversationId);
    if (conversation && notification->activationType == UserNotification::ActivationType::ContentsClicked) {
        messagingManager().openConversationWindowForConversation(conversation);
    }
}

void VQX3QIBMessageNotifications::didReplyOnNotification(const UserNotificationPtr& notification) {
    if (!isMessagingNotification(notification)) {
        return;
    }
    const QString conversationId = m_notificationToConversationIdMap.key(notification);
    auto conversation = messagingManager().conversationWithId(conversationId);
    const QString text = notification->response;
    if (!conversation || text.isEmpty()) {
        return;
    }
    auto limits = messagingManager().limitsForProviderType(conversation->providerType());
    // The length counts UTF-16 units, so an emoji may count as two or more. With a maximum of 100,
    // a reply of 100 is sent, and one of 101 is refused whole with an alert rather than cut.
    if (limits->messageLengthLimited() && limits->maxMessageLength() < text.size()) {
        messagingManager().alertHandler().showAlertWithTitle(
            VQX3LocalizedString("VQX3QIBToLongMessageErrorDescription", "Too long message. Message cannot be send."),
            QString(), QStringList{VQX3LocalizedString("VQX3Common.OK", "OK")}, QString(),
            QStringLiteral("alert-error-emblem"), {});
        return;
    }
    // sendMessage takes no text of its own, so the body has to be set first. Who answers has seen
    // the conversation, so its content is marked as read too.
    conversation->setMessageBody(text);
    conversation->sendMessage();
    conversation->markAllContentAsRead();
}

void VQX3QIBMessageNotifications::presenceStatusDidChange(const KXPresencePtr& presence) {
    VQX3Log::debug(QStringLiteral("[%@] Own presence changed: %d"), VQX3QIBMessagingManager::ClassName,
                   presence ? int(presence->overallState()) : -1);
    // A missing presence counts as not being in Do Not Disturb and lets the note out as well.
    if ((presence && presence->overallState() == KXPresenceState::DoNotDisturb) || !m_newMessagesDuringDND) {
        return;
    }
    auto notification = std::make_shared<UserNotification>();
    notification->soundName = VQX3QIBMessagingManager::IncomingMessageSoundName;
    notification->informativeText = VQX3LocalizedString("VQX3QIBNewMessagesArrivedWhileDND",
                                                        "New messages may have arrived while in Do not disturb");
    notification->userInfo = {{VQX3UserNotificationTypeKey, VQX3QIBMessagingManager::MessagingUserNotificationType}};
    if (auto center = VQX3QIBMessagingManager::userNotificationCenter()) {
        center->deliverNotification(notification);
    }
    // Cleared once the note is out, so that further presence changes do not repeat it.
    m_newMessagesDuringDND = false;
}

void VQX3QIBMessageNotifications::findNewMessagesInConversations() {
    const QDateTime lastActivity = messagingManager().lastActivityDate();
    for (const auto& conversation : messagingManager().conversationsById()) {
        const auto kxConversation = conversation->conversation();
        // A conversation already in the list is passed over, so calling this again adds no
        // duplicates.
        if (!kxConversation || !conversation->hasUnreadMessagesSinceLastAccess() ||
            m_conversationsWithNewMessagesSinceLastAccessTime.contains(conversation)) {
            continue;
        }
        // Without a recorded last activity, an unread conversation counts as new whatever its
        // date. With one, it must be strictly later; an equal date is not new.
        if (!lastActivity.isValid() || kxConversation->lastUpdateDate() > lastActivity) {
            m_conversationsWithNewMessagesSinceLastAccessTime.append(conversation);
        }
    }
}

QString VQX3QIBMessageNotifications::notificationMessageForMessage(const QString& body,
                                                                   const QStringList& attachmentNames) {
    constexpr int limit = 36;
    if (attachmentNames.isEmpty()) {
        return body;
    }
    const QString& name = attachmentNames.first();
    // A name of 40 characters keeps its first 36, followed by three dots inside the parentheses;
    // one of exactly 36 stays whole.
    const QString attachment =
        name.size() <= limit ? QStringLiteral("(%1)").arg(name) : QStringLiteral("(%1...)").arg(name.left(limit));
    // Both parts are filled in by one arg call, so a "%2" typed in the body stays as it is and
    // does not take the file's name. An empty body leaves an empty first line over the name.
    return body.size() <= limit ? QStringLiteral("%1\n%2").arg(body, attachment)
                                : QStringLiteral("%1...\n%2").arg(body.left(limit), attachment);
}

QString VQX3QIBMessageNotifications::notificationImageForAttachment(const QString& attachmentName) {
    static const QList<std::pair<QString, QString>> images = {
        {QStringLiteral("wma, m4a, mp3, wav"), QStringLiteral("qib-thumbnail-l-audio")},
        {QStringLiteral("wmv, mp4, mov, avi"), QStringLiteral("qib-thumbnail-l-video")},
        {QStringLiteral("jpg, jpeg, png, bmp, tif, tiff, gif"), QStringLiteral("qib-thumbnail-l-picture")},
        {QStringLiteral("doc, docx"), QStringLiteral("qib-thumbnail-l-doc")},
        {QStringLiteral("ppt, pptx"), QStringLiteral("qib-thumbnail-l-ppt")},
        {QStringLiteral("xls, xlsx"), QStringLiteral("qib-thumbnail-l-xls")},
        {QStringLiteral("pdf"), QStringLiteral("qib-thumbnail-l-pdf")},
        {QStringLiteral("zip"), QStringLiteral("qib-thumbnail-l-zip")},
    };
    const qsizetype dot = attachmentName.lastIndexOf(QLatin1Char('.'));
    // Only what follows the last dot counts: "notes.old.PDF" gives "PDF", which matches since case
    // is ignored.
    const QString extension = dot >= 0 ? attachmentName.mid(dot + 1) : QString();
    // Needed because every string contains the empty one: a name without a dot, or ending in one,
    // would otherwise get the audio picture of the first entry. It gets the generic picture
    // instead.
    if (!extension.isEmpty()) {
        for (const auto& [list, image] : images) {
            if (list.contains(extension, Qt::CaseInsensitive)) {
                return image;
            }
        }
    }
    return QStringLiteral("qib-thumbnail-l-generic");
}

VQX3QIBMessagingManager& VQX3QIBMessageNotifications::messagingManager() {
    // Valid only while the object really is a messaging manager; the protected constructor keeps
    // this class from being made on its own.
    return static_cast<VQX3QIBMessagingManager&>(*this);
}
