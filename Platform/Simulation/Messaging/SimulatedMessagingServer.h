#pragma once

#include "Platform/Simulation/Storage/SimulatedStateFile.h"

#include <QByteArray>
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

// One file of a message as the server keeps it: where a client downloads it.
struct SimulatedAttachment {
    QString name; // the name the sender gave it
    QString mimeType;
    bool isThumbnail = false;
    QString url; // an http(s) address of its content
};

// One message the messaging server holds.
struct SimulatedMessage {
    QString messageId;
    QString conversationId;
    QString from; // the sender's address, lower case
    int type = 0; // 0 text, 1 participants added, 2 participants left, 4 subject changed
    QString body;
    QDateTime received;
    QStringList attachmentNames;            // names the sender gave its files
    QList<SimulatedAttachment> attachments; // their files with thumbnails, when the sender gave them
    QSet<QString> readBy;                   // addresses that marked it read
    QString subject;                        // type 4: the new subject
    QStringList participants;               // types 1 and 2: the addresses added or gone
    int reasonType = 0;                     // 2: automatic (a participant unable to take part)
    // Continues the previous message of the conversation: a text from the same sender
    // less than a minute after it.
    bool coalesced = false;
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
    bool closed = false;
};

// What the server tells of a person of its conversations.
struct SimulatedParticipantPhone {
    QString value;
    unsigned type = 1; // 0 other, 1 work, 2 home, 3 mobile, 4 pager, 5 fax, 6 other
    bool primary = false;
};
struct SimulatedParticipantDetails {
    QString firstName;
    QString lastName;
    QString displayName;
    QList<SimulatedParticipantPhone> phones;
    QByteArray picture; // encoded image; empty for none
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
    ChangeSubject = 6,
    AddParticipants = 7,
    UpdateLastAccess = 8,
    RemoveMessage = 9,
    UpdateAttachment = 10, // a client's changes to the attachments of its draft
    RetrievePicture = 11,
    RemoveConversation = 12, // a client giving up a conversation it has not started
    SetRefreshMode = 13,
    ValidateAddresses = 14
};

// What a user's client hears from the server.
struct SimulatedMessagingEvent {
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
    int errorCode = 0; // of ProviderFailed and ServiceFailed: the SDK error code of the failure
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
    // The shared instance is reset by assigning a new server to it.
    SimulatedMessagingServer(SimulatedMessagingServer&&) noexcept;
    SimulatedMessagingServer& operator=(SimulatedMessagingServer&&) noexcept;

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
    // The same with files (and their thumbnails) to download; the names of the files
    // that are no thumbnails become the message's attachment names.
    int postMessageWithAttachments(const QString& conversationId, const QString& from, const QString& body,
                                   const QList<SimulatedAttachment>& attachments, QString* messageId);
    int leaveConversation(const QString& conversationId, const QString& user);
    int markRead(const QString& user, const QStringList& messageIds);
    int markAllRead(const QString& conversationId, const QString& user);
    // A participant sets the subject; the conversation gets a subject-change message.
    int changeSubject(const QString& conversationId, const QString& user, const QString& subject);
    // Moves a conversation to the other provider type (the server's own decision).
    int changeConversationType(const QString& conversationId, int providerType);
    // A participant adds others (a refused address fails the whole request); the
    // conversation gets one participants-added message naming those really added,
    // which go into *added. Addresses already in it are passed over.
    int addParticipants(const QString& conversationId, const QString& user, const QStringList& addresses,
                        QStringList* added);
    // The administrator, or the server after inactivity (reason type 2), closes the
    // conversation; it gets a closing message and takes no more messages.
    int closeConversation(const QString& conversationId, int reasonType);
    // Records that the user looked at the conversation now.
    int updateLastAccess(const QString& conversationId, const QString& user);
    // Whether the user is typing in the conversation; told to the other participants.
    void setComposing(const QString& conversationId, const QString& user, bool composing);
    QStringList composingParticipants(const QString& conversationId) const { return m_composing.value(conversationId); }
    // Whether the user ever took part in a conversation of the server.
    bool hasHadConversations(const QString& user) const;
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
    // Keeps the conversations and their messages in the file from now on: what it holds
    // replaces those in memory; without a file yet, those in memory are written to it.
    void keepConversationsIn(const QString& path);
    // What a demo user answers to a message (by the user's address): one of a few
    // answers of that user, the same one for the same text.
    static QString cannedReply(const QString& user, const QString& body);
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
    // The names, numbers and picture the server gives for the address.
    void setParticipantDetails(const QString& address, const SimulatedParticipantDetails& details) {
        m_details.insert(address.toLower(), details);
    }
    SimulatedParticipantDetails participantDetails(const QString& address) const {
        return m_details.value(address.toLower());
    }
    // While set, adding the address to a conversation fails with the code (0 clears it).
    void setParticipantRefused(const QString& address, int errorCode) {
        if (errorCode == 0) {
            m_refusedParticipants.remove(address.toLower());
        } else {
            m_refusedParticipants.insert(address.toLower(), errorCode);
        }
    }
    // A conversation held from before anyone connected: its participants, subject and
    // text messages, oldest first, each from a participant, received that many seconds
    // ago and read by its sender and those it names. Tells no listener; answers the new
    // conversation's identifier, or an empty one when a message's sender is not a
    // participant or fewer than two take part.
    struct EarlierMessage {
        QString from;
        QString body;
        qint64 secondsAgo = 0;
        QStringList readBy;
    };
    QString addEarlierConversation(const QStringList& participants, const QString& subject, int providerType,
                                   const QList<EarlierMessage>& messages);
    // Seeds a conversation with count text messages of the sender, one a second,
    // ending at now; tells no listener.
    void seedMessages(const QString& conversationId, const QString& from, int count, const QString& prefix);
    // The demo users' providers: which are served (both by default).
    // Every connected client hears a change.
    void setProviderAvailable(int providerType, bool available);
    // The connection of every connected client to the provider fails with the SDK error
    // code (a certificate problem, a refused sign-in, ...); the provider stays served.
    void failProviderConnection(int providerType, int errorCode);
    // The messaging service as a whole fails for every connected client with the SDK
    // error code (the server restarting, for instance); the providers stay served.
    void failService(int errorCode);
    // The server matched its users' conversation participants to directory contacts
    // afresh (a directory change, for instance): every connected client hears it.
    void rematchParticipantContacts();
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

    // The limits a provider type announces to its clients: text length in characters,
    // file sizes in bytes by kind. A test may lower them; nullopt restores the defaults.
    // Every connected client hears a change.
    struct Limits {
        int maxTextLength = 1024;
        int maxSubjectLength = 100;
        qint64 maxAudioSize = 10 * 1024 * 1024;
        qint64 maxVideoSize = 25 * 1024 * 1024;
        qint64 maxImageSize = 10 * 1024 * 1024;
        qint64 maxGenericFileSize = 25 * 1024 * 1024;
    };
    void setLimits(int providerType, const std::optional<Limits>& limits) {
        if (limits) {
            m_limits.insert(providerType, *limits);
        } else {
            m_limits.remove(providerType);
        }
        SimulatedMessagingEvent event;
        event.kind = SimulatedMessagingEvent::LimitsChanged;
        event.providerType = providerType;
        tellEveryone(event);
    }
    Limits limits(int providerType) const {
        Limits defaults;
        if (providerType == 1) {
            defaults.maxTextLength = 7439;
        }
        return m_limits.value(providerType, defaults);
    }

private:
    // Writes the conversations to the file they are kept in, if any.
    void saveConversations() const;
    void tell(const QStringList& users, const SimulatedMessagingEvent& event);
    // Every user with a listener, e.g. of a provider-wide change.
    void tellEveryone(const SimulatedMessagingEvent& event);
    SimulatedConversation* find(const QString& conversationId);
    // The operation's injected failure, else the conversation when the user (lower case)
    // is in it: kNoSuchConversation or kNotInConversation otherwise.
    int memberConversation(SimulatedMessagingOperation operation, const QString& conversationId, const QString& user,
                           SimulatedConversation*& conversation);
    // A new message of the type from the sender (none for the server's own), dated now and
    // read by its sender.
    SimulatedMessage newMessage(const QString& conversationId, const QString& from, int type);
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
    QHash<int, Limits> m_limits;
    QHash<QString, int> m_refusedParticipants;
    QList<SimulatedAttachment> m_pendingAttachments; // of the message being posted
    QHash<QString, SimulatedParticipantDetails> m_details;
    QHash<QString, QStringList> m_composing; // conversation -> typing addresses
    // The demo users' answers still to come. A reset replaces the server's state in
    // place, so replacing the list cancels the answers of the server that was.
    class PendingReplies {
    public:
        PendingReplies() = default;
        PendingReplies(PendingReplies&& other) noexcept : m_timers(std::move(other.m_timers)) {
            other.m_timers.clear();
        }
        PendingReplies& operator=(PendingReplies&& other) noexcept;
        PendingReplies(const PendingReplies&) = delete;
        PendingReplies& operator=(const PendingReplies&) = delete;
        ~PendingReplies();
        void append(std::shared_ptr<ScheduledTimer> timer) { m_timers.append(std::move(timer)); }
        void cancelAll();

    private:
        QList<std::shared_ptr<ScheduledTimer>> m_timers;
    };
    PendingReplies m_replies;
    double m_replyDelay = 1.0;
    qint64 m_nextId = 1;
    SimulatedStateFile m_file;
};
