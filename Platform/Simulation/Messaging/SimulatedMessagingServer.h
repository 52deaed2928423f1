#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class ScheduledTimer;

// One message the messaging server holds.
struct SimulatedMessage {
    QString messageId;
    QString conversationId;
    QString from; // the sender's address, lower case
    int type = 0; // 0 text, 1 participants added, 2 participants left, 4 subject changed
    QString body;
    QDateTime received;
    QStringList attachmentNames; // names the sender gave its files
    QSet<QString> readBy;        // addresses that marked it read
};

// One conversation of the server: its participants (lower-case addresses) and its
// messages, oldest first.
struct SimulatedConversation {
    QString conversationId;
    int providerType = 0;
    QString subject;
    QStringList participants;    // those now in the conversation
    QStringList allParticipants; // everyone who ever was
    QList<SimulatedMessage> messages;
    QHash<QString, QDateTime> lastAccess; // per participant
};

// One found conversation with the identifiers of the messages that matched.
struct SimulatedSearchHit {
    QString conversationId;
    QStringList messageIds;
};

// The operations of the server that tests can make fail.
enum class SimulatedMessagingOperation : int {
    Create = 0,
    Send = 1,
    Leave = 2,
    MarkRead = 3,
    Search = 4,
    Retrieve = 5,
    SetRefreshMode = 6,
    ValidateAddresses = 7
};

// What a user's client hears from the server.
struct SimulatedMessagingEvent {
    enum Kind : int {
        ConversationAdded = 0,
        MessageAdded = 1,
        ConversationChanged = 2,
        ConversationRemoved = 3,
        ProviderAvailabilityChanged = 4,
        RoutableDomainsChanged = 5
    };
    Kind kind = ConversationAdded;
    QString conversationId;
    QString messageId;
    int providerType = -1; // of ProviderAvailabilityChanged and RoutableDomainsChanged
};

// The simulated deployment's messaging server for both provider types (0 the
// messaging server, 1 the cloud service): conversations between its users, messages,
// read state, search and paging. A store of the deployment
// (SimulatedDeployment::store<SimulatedMessagingServer>()), made afresh when the
// shared instances are reset. Addresses compare without regard to case. Listeners are
// called synchronously; the SDK stand-in moves their work to the main thread. Demo
// users answer a message after a short delay when their auto-reply is on.
class SimulatedMessagingServer {
public:
    using Listener = std::function<void(const SimulatedMessagingEvent&)>;

    SimulatedMessagingServer();
    ~SimulatedMessagingServer();

    // --- Conversations and messages --------------------------------------------
    // A new conversation of the creator with the others; the error code of an
    // injected failure, or 0 and the new conversation's identifier (the one given in
    // conversationId when it is free).
    int createConversation(const QString& creator, const QStringList& others, const QString& subject, int providerType,
                           QString* conversationId);
    // Posts a message of the sender; the error code of an injected failure or of a
    // sender who is not in the conversation, or 0 and the new message's identifier.
    int postMessage(const QString& conversationId, const QString& from, const QString& body,
                    const QStringList& attachmentNames, QString* messageId);
    int leaveConversation(const QString& conversationId, const QString& user);
    int markRead(const QString& user, const QStringList& messageIds);
    int markAllRead(const QString& conversationId, const QString& user);
    // The conversations the user is in.
    QList<SimulatedConversation> conversationsOf(const QString& user) const;
    std::optional<SimulatedConversation> conversation(const QString& conversationId) const;
    std::optional<SimulatedMessage> message(const QString& conversationId, const QString& messageId) const;
    int unreadCount(const QString& conversationId, const QString& user) const;
    // The error code of an injected failure, or 0 and the conversations of the user
    // whose messages contain the text (without regard to case), at most perConversation
    // message identifiers each, newest first.
    int search(const QString& user, const QString& text, int perConversation, QList<SimulatedSearchHit>* hits) const;

    // --- Listeners --------------------------------------------------------------
    int addListener(const QString& user, Listener listener);
    void removeListener(int token);

    // --- Control API --------------------------------------------------------------
    // While set, every request of the operation fails with the code (0 clears it).
    void setFailure(SimulatedMessagingOperation operation, int errorCode);
    int failure(SimulatedMessagingOperation operation) const { return m_failures.value(int(operation)); }
    // Whether the user answers every message of someone else after the delay.
    void setAutoReply(const QString& user, bool replies) {
        if (replies) {
            m_autoReply.insert(user.toLower());
        } else {
            m_autoReply.remove(user.toLower());
        }
    }
    void setReplyDelay(double seconds) { m_replyDelay = seconds; }
    // Seeds a conversation with count text messages of the sender, one a second,
    // ending at now; tells no listener.
    void seedMessages(const QString& conversationId, const QString& from, int count, const QString& prefix);
    // The demo users' providers: which are served (both by default).
    // Every connected client hears a change.
    void setProviderAvailable(int providerType, bool available);
    // The refresh mode a user's client asked for (0 refreshes at once); the error code
    // of an injected failure, or 0. Nothing is stored until a client asks.
    int setRefreshMode(const QString& user, unsigned mode);
    std::optional<unsigned> refreshMode(const QString& user) const;
    // Address validation: every address is reachable unless a test marks it refused
    // for the provider type. The error code of an injected failure, or 0 and the
    // reachable ones among the addresses (in their own letter case and order).
    void setAddressRefused(int providerType, const QString& address, bool refused);
    int validateAddresses(int providerType, const QStringList& addresses, QStringList* valid) const;
    // A refused address is also refused as a participant of a new conversation.
    bool isAddressRefused(int providerType, const QString& address) const {
        return m_refusedAddresses.value(providerType).contains(address.trimmed().toLower());
    }
    bool isProviderAvailable(int providerType) const { return !m_unavailable.contains(providerType); }
    // The mail domains a provider type routes messages to. Until a test sets them the
    // messaging server routes its users' own domain and the cloud service names none;
    // every connected client hears a change (also back to that default with nullopt).
    void setRoutableDomains(int providerType, const std::optional<QStringList>& domains);
    std::optional<QStringList> routableDomains(int providerType) const {
        return m_routableDomains.contains(providerType) ? std::optional(m_routableDomains.value(providerType))
                                                        : std::nullopt;
    }

private:
    void tell(const QStringList& users, const SimulatedMessagingEvent& event);
    SimulatedConversation* find(const QString& conversationId);
    QString nextId(const QString& prefix);

    QHash<QString, SimulatedConversation> m_conversations;
    QStringList m_order;
    QHash<int, std::pair<QString, Listener>> m_listeners;
    QHash<int, int> m_failures;
    QSet<QString> m_autoReply;
    QSet<int> m_unavailable;
    QHash<QString, unsigned> m_refreshModes;
    QHash<int, QSet<QString>> m_refusedAddresses;
    QHash<int, QStringList> m_routableDomains;
    QList<std::shared_ptr<ScheduledTimer>> m_replies;
    double m_replyDelay = 1.0;
    qint64 m_nextId = 1;
};
