#include "KXSimulatedMessageStore.h"

#include "Platform/Simulation/Messaging/SimulatedMessagingServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"

namespace {
SimulatedMessagingServer& messagingServer() { return SimulatedDeployment::shared().store<SimulatedMessagingServer>(); }

KXStoredMessage stored(const SimulatedMessage& message) {
    KXStoredMessage result;
    result.messageId = message.messageId;
    result.conversationId = message.conversationId;
    result.from = message.from;
    result.type = message.type;
    result.body = message.body;
    result.received = message.received;
    result.attachmentNames = message.attachmentNames;
    for (const auto& attachment : message.attachments) {
        result.attachments.append({attachment.name, attachment.mimeType, attachment.isThumbnail, attachment.url});
    }
    result.readBy = message.readBy;
    result.subject = message.subject;
    result.participants = message.participants;
    result.reasonType = message.reasonType;
    result.coalesced = message.coalesced;
    return result;
}

KXStoredConversation stored(const SimulatedConversation& conversation) {
    KXStoredConversation result;
    result.conversationId = conversation.conversationId;
    result.providerType = conversation.providerType;
    result.subject = conversation.subject;
    result.participants = conversation.participants;
    result.allParticipants = conversation.allParticipants;
    for (const auto& message : conversation.messages) {
        result.messages.append(stored(message));
    }
    result.lastAccess = conversation.lastAccess;
    result.closed = conversation.closed;
    return result;
}
} // namespace

int KXSimulatedMessageStore::createConversation(const QString& creator, const QStringList& others,
                                                const QString& subject, int providerType, QString* conversationId) {
    return messagingServer().createConversation(creator, others, subject, providerType, conversationId);
}

int KXSimulatedMessageStore::postMessage(const QString& conversationId, const QString& from, const QString& body,
                                         const QStringList& attachmentNames, QString* messageId) {
    return messagingServer().postMessage(conversationId, from, body, attachmentNames, messageId);
}

int KXSimulatedMessageStore::leaveConversation(const QString& conversationId, const QString& user) {
    return messagingServer().leaveConversation(conversationId, user);
}

int KXSimulatedMessageStore::markRead(const QString& user, const QStringList& messageIds) {
    return messagingServer().markRead(user, messageIds);
}

int KXSimulatedMessageStore::markAllRead(const QString& conversationId, const QString& user) {
    return messagingServer().markAllRead(conversationId, user);
}

int KXSimulatedMessageStore::changeSubject(const QString& conversationId, const QString& user, const QString& subject) {
    return messagingServer().changeSubject(conversationId, user, subject);
}

int KXSimulatedMessageStore::addParticipants(const QString& conversationId, const QString& user,
                                             const QStringList& addresses, QStringList* added) {
    return messagingServer().addParticipants(conversationId, user, addresses, added);
}

int KXSimulatedMessageStore::updateLastAccess(const QString& conversationId, const QString& user) {
    return messagingServer().updateLastAccess(conversationId, user);
}

void KXSimulatedMessageStore::setComposing(const QString& conversationId, const QString& user, bool composing) {
    messagingServer().setComposing(conversationId, user, composing);
}

QStringList KXSimulatedMessageStore::composingParticipants(const QString& conversationId) const {
    return messagingServer().composingParticipants(conversationId);
}

QList<KXStoredConversation> KXSimulatedMessageStore::conversationsOf(const QString& user) const {
    QList<KXStoredConversation> result;
    for (const auto& conversation : messagingServer().conversationsOf(user)) {
        result.append(stored(conversation));
    }
    return result;
}

std::optional<KXStoredConversation> KXSimulatedMessageStore::conversation(const QString& conversationId) const {
    const auto found = messagingServer().conversation(conversationId);
    return found ? std::optional(stored(*found)) : std::nullopt;
}

std::optional<KXStoredMessage> KXSimulatedMessageStore::message(const QString& conversationId,
                                                                const QString& messageId) const {
    const auto found = messagingServer().message(conversationId, messageId);
    return found ? std::optional(stored(*found)) : std::nullopt;
}

int KXSimulatedMessageStore::unreadCount(const QString& conversationId, const QString& user) const {
    return messagingServer().unreadCount(conversationId, user);
}

int KXSimulatedMessageStore::search(const QString& user, const QString& text, int perConversation,
                                    QList<KXStoredSearchHit>* hits) const {
    QList<SimulatedSearchHit> found;
    const int code = messagingServer().search(user, text, perConversation, &found);
    if (hits) {
        for (const auto& hit : found) {
            hits->append({hit.conversationId, hit.messageIds});
        }
    }
    return code;
}

KXStoredParticipantDetails KXSimulatedMessageStore::participantDetails(const QString& address) const {
    const auto details = messagingServer().participantDetails(address);
    KXStoredParticipantDetails result;
    result.firstName = details.firstName;
    result.lastName = details.lastName;
    result.displayName = details.displayName;
    for (const auto& phone : details.phones) {
        result.phones.append({phone.value, phone.type, phone.primary});
    }
    result.picture = details.picture;
    return result;
}

int KXSimulatedMessageStore::failure(KXMessageStoreOperation operation) const {
    return messagingServer().failure(SimulatedMessagingOperation(int(operation)));
}

bool KXSimulatedMessageStore::isAddressRefused(int providerType, const QString& address) const {
    return messagingServer().isAddressRefused(providerType, address);
}

int KXSimulatedMessageStore::addListener(const QString& user, Listener listener) {
    return messagingServer().addListener(user, [listener = std::move(listener)](const SimulatedMessagingEvent& event) {
        KXMessageStoreEvent told;
        told.kind = KXMessageStoreEvent::Kind(int(event.kind));
        told.conversationId = event.conversationId;
        told.messageId = event.messageId;
        told.providerType = event.providerType;
        told.errorCode = event.errorCode;
        listener(told);
    });
}

void KXSimulatedMessageStore::removeListener(int token) { messagingServer().removeListener(token); }

bool KXSimulatedMessageStore::isProviderAvailable(int providerType) const {
    return messagingServer().isProviderAvailable(providerType);
}

KXMessageStoreLimits KXSimulatedMessageStore::limits(int providerType) const {
    const auto served = messagingServer().limits(providerType);
    KXMessageStoreLimits result;
    result.maxTextLength = served.maxTextLength;
    result.maxSubjectLength = served.maxSubjectLength;
    result.maxAudioSize = served.maxAudioSize;
    result.maxVideoSize = served.maxVideoSize;
    result.maxImageSize = served.maxImageSize;
    result.maxGenericFileSize = served.maxGenericFileSize;
    return result;
}

std::optional<QStringList> KXSimulatedMessageStore::routableDomains(int providerType) const {
    return messagingServer().routableDomains(providerType);
}

int KXSimulatedMessageStore::setRefreshMode(const QString& user, unsigned mode) {
    return messagingServer().setRefreshMode(user, mode);
}

int KXSimulatedMessageStore::validateAddresses(int providerType, const QStringList& addresses,
                                               QStringList* valid) const {
    return messagingServer().validateAddresses(providerType, addresses, valid);
}
