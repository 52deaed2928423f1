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
