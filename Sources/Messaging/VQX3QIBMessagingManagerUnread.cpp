// The messaging service's reports of conversations with unread content, and the last
// activity recorded when the user unregisters.

#include "VQX3QIBMessagingManager.h"

#include "Platform/KXU/VQX3Log.h"

void VQX3QIBMessagingManager::messagingServiceDidChangeNumberOfConversationsWithUnreadContent(const Service&,
                                                                                              int count) {
    VQX3Log::debug(QStringLiteral("[%@] KXMessagingService didChangeNumberOfConversationsWithUnreadContent: %d. { "
                                  "Called from: %@ }"),
                   ClassName, count, ClassName);
    unreadCountMayHaveChanged();
}

void VQX3QIBMessagingManager::messagingServiceProviderDidChangeNumberOfConversationsWithUnreadContent(
    const Service& service, int providerType, int count) {
    VQX3Log::debug(QStringLiteral("[%@] KXMessagingService didChangeNumberOfConversationsWithUnreadContent to %d, "
                                  "property numberOfConversationsWithUnreadContent: %d provider: %d. { Called from: "
                                  "%@ }"),
                   ClassName, count, service ? service->numberOfConversationsWithUnreadContent() : 0, providerType,
                   ClassName);
    if (auto delegate = m_searchDelegate.lock()) {
        delegate->didUpdateConversation();
    }
    if (auto delegate = m_delegate.lock()) {
        delegate->didUpdateConversation();
    }
    unreadCountMayHaveChanged();
}

void VQX3QIBMessagingManager::messagingServiceDidChangeNumberOfConversationsWithUnreadContentSinceLastAccess(
    const Service&, int count) {
    VQX3Log::debug(
        QStringLiteral("[%@] KXMessagingService didChangeNumberOfConversationsWithUnreadContentSinceLastAccess: "
                       "%d. { Called from: %@ }"),
        ClassName, count, ClassName);
}

void VQX3QIBMessagingManager::messagingServiceProviderDidChangeNumberOfConversationsWithUnreadContentSinceLastAccess(
    const Service& service, int providerType, int count) {
    VQX3Log::debug(
        QStringLiteral("[%@] KXMessagingService didChangeNumberOfConversationsWithUnreadContentSinceLastAccess: "
                       "%d, property numberOfConversationsWithUnreadContentSinceLastAccess: %d provider: %d. "
                       "{ Called from: %@ }"),
        ClassName, count, service ? service->numberOfConversationsWithUnreadContentSinceLastAccess() : 0, providerType,
        ClassName);
    if (auto delegate = m_searchDelegate.lock()) {
        delegate->didUpdateConversation();
    }
    if (auto delegate = m_delegate.lock()) {
        delegate->didUpdateConversation();
    }
}

void VQX3QIBMessagingManager::didUnregisterFromAllServers() { updateLastActivityDate(QDateTime::currentDateTimeUtc()); }
