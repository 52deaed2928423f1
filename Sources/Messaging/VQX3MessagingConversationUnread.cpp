// The conversation's unread state as the lists and the new-message announcements read it.

#include "VQX3MessagingConversation.h"

#include "Platform/KXU/VQX3Log.h"

bool VQX3MessagingConversation::hasUnreadMessages() const {
    const bool unread = unreadMessageCount() > 0;
    VQX3Log::debug(QStringLiteral("[%@] KXMessagingConversation ID: '%@' hasUnreadMessages: '%d'."), ClassName,
                   conversationId(), int(unread));
    return unread;
}

bool VQX3MessagingConversation::hasUnreadMessagesSinceLastAccess() const {
    if (m_conversation && m_conversation->updateLastAccessedTimeCapability()->allowed()) {
        const bool unread = m_conversation->hasUnreadMessagesSinceLastAccess();
        VQX3Log::debug(QStringLiteral("[%@] KXMessagingConversation ID: '%@' hasUnreadMessagesSinceLastAccess = '%d'."),
                       ClassName, conversationId(), int(unread));
        return unread;
    }
    const bool unread = hasUnreadMessages();
    VQX3Log::debug(QStringLiteral("[%@] KXMessagingConversation ID: %@ does not support "
                                  "updateLastAccessedTimeCapability. Will return hasUnreadMessages instead. "
                                  "hasUnreadMessagesSinceLastAccess = '%d'."),
                   ClassName, conversationId(), int(unread));
    return unread;
}

void VQX3MessagingConversation::messagingConversationDidChangeLatestEntryTime(
    const std::shared_ptr<KXMessagingConversation>&, const QDateTime& date) {
    VQX3Log::debug(QStringLiteral("[%@] Last entry time changed: %@"), ClassName, date);
    if (auto content = manager()) {
        content->didUpdateLastReceivedMessageDate(date);
    }
}

void VQX3MessagingConversation::messagingConversationDidChangeTotalMessageCount(
    const std::shared_ptr<KXMessagingConversation>&, int) {
    auto self = shared_from_this();
    if (auto delegate = view()) {
        delegate->didUpdateMessages(self);
    }
    if (auto content = manager()) {
        content->didUpdateTotalMessagesCount();
    }
    if (auto delegate = view()) {
        delegate->didChangeUnreadMessageCount();
    }
}

void VQX3MessagingConversation::messagingConversationDidChangeTotalUnreadMessageCount(
    const std::shared_ptr<KXMessagingConversation>&, int) {
    auto self = shared_from_this();
    if (auto delegate = view()) {
        delegate->didUpdateMessages(self);
    }
    if (auto content = manager()) {
        content->didUpdateTotalUnreadMessagesCount();
    }
    if (auto delegate = view()) {
        delegate->didChangeUnreadMessageCount();
    }
}
