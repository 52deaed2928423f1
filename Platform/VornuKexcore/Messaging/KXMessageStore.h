#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// One file of a message as its store keeps it: where a client downloads it.
struct KXStoredAttachment {
    QString name; // the name the sender gave it
    QString mimeType;
    bool isThumbnail = false;
    QString url; // an http(s) address of its content
};

// One message a store holds.
struct KXStoredMessage {
    QString messageId;
    QString conversationId;
    QString from; // the sender's address, lower case; empty for the server's own
    int type = 0; // 0 text, 1 participants added, 2 participants left, 4 subject changed, 5 closed
    QString body;
    QDateTime received;
    QStringList attachmentNames;
    QList<KXStoredAttachment> attachments;
    QSet<QString> readBy;     // addresses that read it
    QString subject;          // type 4: the new subject
    QStringList participants; // types 1 and 2: the addresses added or gone
    int reasonType = 0;       // 2: automatic
    // Continues the previous message of the conversation (same sender, shortly after).
    bool coalesced = false;
};

// One conversation a store holds: its participants (lower-case addresses) and its
// messages, oldest first.
struct KXStoredConversation {
    QString conversationId;
    int providerType = 0;
    QString subject;
    QStringList participants;    // those now in the conversation
    QStringList allParticipants; // everyone who ever was
    QList<KXStoredMessage> messages;
    QHash<QString, QDateTime> lastAccess; // per participant
    bool closed = false;
};

// What a store tells of a person of its conversations.
struct KXStoredParticipantPhone {
    QString value;
    unsigned type = 1; // 0 other, 1 work, 2 home, 3 mobile, 4 pager, 5 fax, 6 other
    bool primary = false;
};
struct KXStoredParticipantDetails {
    QString firstName;
    QString lastName;
    QString displayName;
    QList<KXStoredParticipantPhone> phones;
    QByteArray picture; // encoded image; empty for none
};

// One found conversation with the identifiers of the messages that matched.
struct KXStoredSearchHit {
    QString conversationId;
    QStringList messageIds;
};

// The requests a store may refuse as a whole (a server's failure, for instance).
enum class KXMessageStoreOperation : int {
    Create = 0,
    Send = 1,
    Leave = 2,
    MarkRead = 3,
    Search = 4,
    Retrieve = 5,
    ChangeSubject = 6,
    AddParticipants = 7,
    UpdateLastAccess = 8,
    RemoveMessage = 9,
    UpdateAttachment = 10,
    RetrievePicture = 11,
    RemoveConversation = 12,
    SetRefreshMode = 13,
    ValidateAddresses = 14
};

// What a user's messaging service hears from its store.
struct KXMessageStoreEvent {
    enum Kind : int {
        ConversationAdded = 0,
        MessageAdded = 1,
        ConversationChanged = 2,
        ConversationRemoved = 3,
        ComposingChanged = 4,
        ProviderAvailabilityChanged = 5,
        RoutableDomainsChanged = 6,
        ProviderFailed = 7,
        LimitsChanged = 8,
        ParticipantMatchedContactsChanged = 9,
        ServiceFailed = 10
    };
    Kind kind = ConversationAdded;
    QString conversationId;
    QString messageId;
    // of ProviderAvailabilityChanged, RoutableDomainsChanged, ProviderFailed and LimitsChanged
    int providerType = -1;
    int errorCode = 0; // of ProviderFailed and ServiceFailed
};

// The limits a provider type announces: text length in characters, file sizes in bytes.
struct KXMessageStoreLimits {
    int maxTextLength = 1024;
    int maxSubjectLength = 100;
    qint64 maxAudioSize = 10 * 1024 * 1024;
    qint64 maxVideoSize = 25 * 1024 * 1024;
    qint64 maxImageSize = 10 * 1024 * 1024;
    qint64 maxGenericFileSize = 25 * 1024 * 1024;
};

// Where a user's messaging service keeps the conversations and their messages: the
// messaging server of the user's deployment, or, for a user of a SIP server (which keeps
// no conversations), a store of the user's own on this machine. Every operation answers
// at once; an int result is 0 or the SDK error code of a refusal. Addresses compare
// without regard to case. Listeners are called synchronously; the service moves their
// work to the main thread.
class KXMessageStore {
public:
    using Listener = std::function<void(const KXMessageStoreEvent&)>;

    virtual ~KXMessageStore() = default;

    // --- Conversations and messages ---
    // A new conversation of the creator with the others; its identifier is the one in
    // *conversationId when that is free.
    virtual int createConversation(const QString& creator, const QStringList& others, const QString& subject,
                                   int providerType, QString* conversationId) = 0;
    virtual int postMessage(const QString& conversationId, const QString& from, const QString& body,
                            const QStringList& attachmentNames, QString* messageId) = 0;
    virtual int leaveConversation(const QString& conversationId, const QString& user) = 0;
    virtual int markRead(const QString& user, const QStringList& messageIds) = 0;
    virtual int markAllRead(const QString& conversationId, const QString& user) = 0;
    virtual int changeSubject(const QString& conversationId, const QString& user, const QString& subject) = 0;
    // The addresses really added go into *added.
    virtual int addParticipants(const QString& conversationId, const QString& user, const QStringList& addresses,
                                QStringList* added) = 0;
    virtual int updateLastAccess(const QString& conversationId, const QString& user) = 0;
    virtual void setComposing(const QString& conversationId, const QString& user, bool composing) = 0;
    virtual QStringList composingParticipants(const QString& conversationId) const = 0;
    // The conversations the user is in, of the providers that are served.
    virtual QList<KXStoredConversation> conversationsOf(const QString& user) const = 0;
    virtual std::optional<KXStoredConversation> conversation(const QString& conversationId) const = 0;
    virtual std::optional<KXStoredMessage> message(const QString& conversationId, const QString& messageId) const = 0;
    virtual int unreadCount(const QString& conversationId, const QString& user) const = 0;
    // The user's conversations whose messages contain the text, at most perConversation
    // message identifiers each, newest first.
    virtual int search(const QString& user, const QString& text, int perConversation,
                       QList<KXStoredSearchHit>* hits) const = 0;
    virtual KXStoredParticipantDetails participantDetails(const QString& address) const = 0;
    // The store's own refusal of every request of the operation, or 0.
    virtual int failure(KXMessageStoreOperation) const { return 0; }
    // An address the provider cannot reach: it is taken into no conversation.
    virtual bool isAddressRefused(int /*providerType*/, const QString& /*address*/) const { return false; }

    // --- Listeners ---
    virtual int addListener(const QString& user, Listener listener) = 0;
    virtual void removeListener(int token) = 0;

    // --- The providers ---
    virtual bool isProviderAvailable(int providerType) const = 0;
    virtual KXMessageStoreLimits limits(int providerType) const = 0;
    // The mail domains the provider type routes to, when the store names them.
    virtual std::optional<QStringList> routableDomains(int /*providerType*/) const { return std::nullopt; }
    virtual int setRefreshMode(const QString& user, unsigned mode) = 0;
    // The reachable ones among the addresses (in their own letter case and order).
    virtual int validateAddresses(int providerType, const QStringList& addresses, QStringList* valid) const = 0;
};
