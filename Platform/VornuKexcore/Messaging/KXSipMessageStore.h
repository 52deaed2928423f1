#pragma once

#include "KXMessageStore.h"

#include <QHash>
#include <QString>

// The conversations of a user of a SIP server, kept on this machine: a SIP server
// carries text (MESSAGE requests) but keeps nothing, so the user's own file holds the
// conversations and their read state across restarts. One-to-one text only: the store
// takes no participants into a started conversation and serves no cloud messaging.
// Only the user's own service listens; the far end hears what the SIP agent sends.
class KXSipMessageStore final : public KXMessageStore {
public:
    // The conversations of the user (lower-case address); with a path they are read
    // from that file and every change is written to it.
    KXSipMessageStore(QString selfAddress, bool messagingAllowed, QString path);

    // A text that reached the user from the address (with the name the sender gave):
    // it joins the one-to-one conversation with the sender, or a new one. A sender
    // named without a domain is matched to a conversation with the bare name too.
    void receivedText(const QString& fromAddress, const QString& fromDisplayName, const QString& text);
    QString path() const { return m_path; }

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
    void setComposing(const QString&, const QString&, bool) override {}
    QStringList composingParticipants(const QString&) const override { return {}; }
    QList<KXStoredConversation> conversationsOf(const QString& user) const override;
    std::optional<KXStoredConversation> conversation(const QString& conversationId) const override;
    std::optional<KXStoredMessage> message(const QString& conversationId, const QString& messageId) const override;
    int unreadCount(const QString& conversationId, const QString& user) const override;
    int search(const QString& user, const QString& text, int perConversation,
               QList<KXStoredSearchHit>* hits) const override;
    KXStoredParticipantDetails participantDetails(const QString& address) const override {
        return m_details.value(address.toLower());
    }
    int addListener(const QString& user, Listener listener) override;
    void removeListener(int token) override { m_listeners.remove(token); }
    bool isProviderAvailable(int providerType) const override { return providerType == 0 && m_messagingAllowed; }
    KXMessageStoreLimits limits(int) const override { return {}; }
    int setRefreshMode(const QString&, unsigned) override { return 0; }
    // Any address of the SIP server may be written to; nothing for the cloud service.
    int validateAddresses(int providerType, const QStringList& addresses, QStringList* valid) const override;

private:
    void load();
    void save() const;
    void tell(const KXMessageStoreEvent& event);
    KXStoredConversation* find(const QString& conversationId);
    KXStoredMessage newMessage(const QString& conversationId, const QString& from, int type);
    QString nextId(const QString& prefix);

    QString m_self;
    bool m_messagingAllowed = true;
    QString m_path;
    QHash<QString, KXStoredConversation> m_conversations;
    QStringList m_order;
    QHash<QString, KXStoredParticipantDetails> m_details;
    QHash<int, Listener> m_listeners;
    int m_nextToken = 1;
    qint64 m_nextId = 1;
};
