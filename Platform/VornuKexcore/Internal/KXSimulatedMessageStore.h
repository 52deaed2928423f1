#pragma once

#include "Platform/VornuKexcore/Messaging/KXMessageStore.h"

// The messaging server of the simulated deployment as a user's message store: every
// request goes to the deployment's current server (a reset of the deployment replaces
// it), and what the server keeps is handed on in the store's own terms.
class KXSimulatedMessageStore final : public KXMessageStore {
public:
    int createConversation(const QString& creator, const QStringList& others, const QString& subject, int providerType,
                           QString* conversationId) override;
    int postMessage(const QString& conversationId, const QString& from, const QString& body,
                    const QStringList& attachmentNames, QString* messageId) override;
    int leaveConversation(const QString& conversationId, const QString& user) override;
    int markRead(const QString& user, const QStringList& messageIds) override;
    int markAllRead(const QString& conversationId, const QString& user) override;
    int changeSubject(const QString& conversationId, const QString& user, const QString& subject) override;
    int addParticipants(const QString& conversationId, const QString& user, const QStringList& addresses,
                        QStringList* added) override;
    int updateLastAccess(const QString& conversationId, const QString& user) override;
    void setComposing(const QString& conversationId, const QString& user, bool composing) override;
    QStringList composingParticipants(const QString& conversationId) const override;
    QList<KXStoredConversation> conversationsOf(const QString& user) const override;
    std::optional<KXStoredConversation> conversation(const QString& conversationId) const override;
    std::optional<KXStoredMessage> message(const QString& conversationId, const QString& messageId) const override;
    int unreadCount(const QString& conversationId, const QString& user) const override;
    int search(const QString& user, const QString& text, int perConversation,
               QList<KXStoredSearchHit>* hits) const override;
    KXStoredParticipantDetails participantDetails(const QString& address) const override;
    int failure(KXMessageStoreOperation operation) const override;
    bool isAddressRefused(int providerType, const QString& address) const override;
    int addListener(const QString& user, Listener listener) override;
    void removeListener(int token) override;
    bool isProviderAvailable(int providerType) const override;
    KXMessageStoreLimits limits(int providerType) const override;
    std::optional<QStringList> routableDomains(int providerType) const override;
    int setRefreshMode(const QString& user, unsigned mode) override;
    int validateAddresses(int providerType, const QStringList& addresses, QStringList* valid) const override;
};
