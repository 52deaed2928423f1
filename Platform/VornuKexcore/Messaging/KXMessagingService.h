#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/VornuKexcore/Contacts/KXDataRetrieval.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Platform/VornuKexcore/Messaging/KXMessageStore.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class KXCallBackend;
class KXContact;
class KXMessagingAttachment;
class KXSipMessageStore;
class KXMessagingConversation;
class KXMessagingParticipant;
class KXMessagingService;

using KXMessagingCompletion = std::function<void(const std::optional<Error>& error)>;
using KXAddParticipantsCompletion = std::function<void(
    const QList<std::shared_ptr<KXMessagingParticipant>>& participants, const std::optional<Error>& error)>;

struct KXMessagingParticipantPhoneNumber {
    bool isPrimary = false;
    unsigned type = 0;
    QString value;
};

// The services that carry messages: the messaging server of the user's own deployment
// and the cloud messaging service. The numbers are the service's.
enum class KXMessagingProviderType : int { MultimediaMessaging = 0, CloudMessaging = 1 };

// Where a conversation stands on the server: the numbers below FirstActive are drafts the
// server does not hold yet; a started conversation is active.
enum class KXMessagingConversationStatus : int { Draft = 0, FirstActive = 4, Started = 5 };

// One person of a conversation, with the names, numbers and picture the server gives.
class KXMessagingParticipant : public std::enable_shared_from_this<KXMessagingParticipant> {
public:
    using PictureHandler = std::function<void(const QByteArray& data, const std::optional<Error>& error)>;

    KXMessagingParticipant(QString address, bool localUser) : m_address(std::move(address)), m_local(localUser) {}
    QString address() const { return m_address; }
    bool isLocalUser() const { return m_local; }
    bool isEqual(const KXMessagingParticipant& other) const {
        return m_address.compare(other.m_address, Qt::CaseInsensitive) == 0;
    }
    QString firstName() const { return m_firstName; }
    QString lastName() const { return m_lastName; }
    QString displayName() const { return m_displayName; }
    bool hasPicture() const { return m_hasPicture; }
    // The service the participant comes from.
    KXMessagingProviderType sourceType() const { return m_sourceType; }
    QList<KXMessagingParticipantPhoneNumber> phoneNumbers() const { return m_phoneNumbers; }
    // Fetches the participant's picture from the server; the handler runs later.
    void retrievePictureWithCompletionHandler(PictureHandler handler);
    // Where the participant's details and picture are kept.
    void setStore(std::weak_ptr<KXMessageStore> store) { m_store = std::move(store); }

    // --- The service's side ---
    void setDetails(const QString& firstName, const QString& lastName, const QString& displayName,
                    const QList<KXMessagingParticipantPhoneNumber>& phoneNumbers, bool hasPicture,
                    KXMessagingProviderType sourceType) {
        m_firstName = firstName;
        m_lastName = lastName;
        m_displayName = displayName;
        m_phoneNumbers = phoneNumbers;
        m_hasPicture = hasPicture;
        m_sourceType = sourceType;
    }

private:
    QString m_address;
    bool m_local = false;
    QString m_firstName;
    QString m_lastName;
    QString m_displayName;
    QList<KXMessagingParticipantPhoneNumber> m_phoneNumbers;
    bool m_hasPicture = false;
    KXMessagingProviderType m_sourceType = KXMessagingProviderType::MultimediaMessaging;
    std::weak_ptr<KXMessageStore> m_store;
};

// What a message is: words (and files) of a participant, or an event of the
// conversation. The numbers are the service's.
enum class KXMessageType : int {
    Text = 0,
    ParticipantsAdded = 1,
    ParticipantsLeft = 2,
    SubjectChanged = 4,
    ConversationClosed = 5,
    // A kind the service keeps for itself; never shown.
    Hidden = 6,
};

// Where a message stands: a draft of the user's, one on its way, one the server holds,
// or one whose sending failed.
enum class KXMessageStatus : int { Draft = 0, Sending = 1, Failed = 3, Completed = 4 };

// Why an event happened: asked for, or by the service itself (a conversation closed for
// inactivity, a participant unable to take part).
enum class KXMessageReasonType : int { None = 0, Automatic = 2 };

// One message: a draft made by its conversation, or one the server holds (completed,
// or a send that failed).
class KXMessage : public std::enable_shared_from_this<KXMessage> {
public:
    KXMessage(std::weak_ptr<KXMessagingConversation> conversation, QString messageId, KXMessageType type,
              KXMessageStatus status, QString body, std::shared_ptr<KXMessagingParticipant> from, QDateTime received);

    QString messageId() const { return m_messageId; }
    KXMessageType type() const { return m_type; }
    KXMessageStatus status() const { return m_status; }
    QString body() const { return m_body; }
    std::shared_ptr<KXMessagingParticipant> fromParticipant() const { return m_from; }
    bool isFromMe() const { return m_from && m_from->isLocalUser(); }
    QDateTime receivedDate() const { return m_received; }
    // Continues the previous message of the same run (same sender, shortly after it).
    bool isCoalesced() const { return m_coalesced; }
    bool isRead() const { return m_read; }
    // The names of the files: those the server gave, or those of the draft's
    // attachments that are not thumbnails.
    QStringList attachmentNames() const;
    void setAttachmentNames(const QStringList& names) { m_attachmentNames = names; }
    bool hasAttachment() const { return !attachmentNames().isEmpty(); }
    QList<std::shared_ptr<KXMessagingAttachment>> attachments() const { return m_attachments; }
    void setReceivedAttachments(const QList<std::shared_ptr<KXMessagingAttachment>>& attachments) {
        m_attachments = attachments;
    }
    std::shared_ptr<KXCapability> createAttachmentCapability() const;
    // A new attachment of the draft; nothing when the capability refuses.
    std::shared_ptr<KXMessagingAttachment> createAttachment();
    // A subject change: the subject set; participants added or gone: who.
    QString subject() const { return m_subject; }
    QList<std::shared_ptr<KXMessagingParticipant>> addedParticipants() const {
        return m_type == KXMessageType::ParticipantsAdded ? m_participants
                                                          : QList<std::shared_ptr<KXMessagingParticipant>>();
    }
    QList<std::shared_ptr<KXMessagingParticipant>> removedParticipants() const {
        return m_type == KXMessageType::ParticipantsLeft ? m_participants
                                                         : QList<std::shared_ptr<KXMessagingParticipant>>();
    }
    KXMessageReasonType reasonType() const { return m_reasonType; }
    void setEventDetails(const QString& subject, const QList<std::shared_ptr<KXMessagingParticipant>>& participants,
                         KXMessageReasonType reasonType) {
        m_subject = subject;
        m_participants = participants;
        m_reasonType = reasonType;
    }
    bool isEqual(const KXMessage& other) const { return m_messageId == other.m_messageId; }

    std::shared_ptr<KXCapability> updateBodyCapability() const;
    std::shared_ptr<KXCapability> sendCapability() const;
    std::shared_ptr<KXCapability> removeCapability() const;
    std::shared_ptr<KXCapability> markAsReadCapability() const;

    void setBodyAndReportTyping(const QString& body, KXMessagingCompletion completion);
    // Sends the draft (or a failed message again); the completion runs later on the
    // main thread. On success the message takes the server's identifier and date and is
    // completed; on failure it is failed.
    void sendWithCompletionHandler(KXMessagingCompletion completion);

    // --- The service's side ---
    void serverUpdate(const QString& messageId, KXMessageStatus status, const QDateTime& received);
    void setRead(bool read) { m_read = read; }
    void setCoalesced(bool coalesced) { m_coalesced = coalesced; }

private:
    std::weak_ptr<KXMessagingConversation> m_conversation;
    QString m_messageId;
    KXMessageType m_type = KXMessageType::Text;
    KXMessageStatus m_status = KXMessageStatus::Draft;
    QString m_body;
    std::shared_ptr<KXMessagingParticipant> m_from;
    QDateTime m_received;
    QStringList m_attachmentNames;
    QList<std::shared_ptr<KXMessagingAttachment>> m_attachments;
    QString m_subject;
    QList<std::shared_ptr<KXMessagingParticipant>> m_participants;
    KXMessageReasonType m_reasonType = KXMessageReasonType::None;
    bool m_read = false;
    bool m_coalesced = false;
    bool m_sending = false;
};

using KXMessageRetrieval = KXDataRetrievalOf<KXMessage>;
using KXMessageRetrievalDelegate = KXDataRetrievalOfDelegate<KXMessage>;
using KXMessageDataSet = KXDataSetOf<KXMessage>;
using KXMessageDataSetDelegate = KXDataSetOfDelegate<KXMessage>;

class KXMessagingConversationDelegate {
public:
    virtual ~KXMessagingConversationDelegate() = default;
    virtual void messagingConversationDidAddMessages(const std::shared_ptr<KXMessagingConversation>&,
                                                     const QList<std::shared_ptr<KXMessage>>&) {}
    virtual void messagingConversationDidChange(const std::shared_ptr<KXMessagingConversation>&) {}
    // The newest entry's date, the number of messages and the number of unread ones changed.
    virtual void messagingConversationDidChangeLatestEntryTime(const std::shared_ptr<KXMessagingConversation>&,
                                                               const QDateTime&) {}
    virtual void messagingConversationDidChangeTotalMessageCount(const std::shared_ptr<KXMessagingConversation>&, int) {
    }
    virtual void messagingConversationDidChangeTotalUnreadMessageCount(const std::shared_ptr<KXMessagingConversation>&,
                                                                       int) {}
    virtual void messagingConversationDidRemoveMessages(const std::shared_ptr<KXMessagingConversation>&,
                                                        const QList<std::shared_ptr<KXMessage>>&) {}
    virtual void messagingConversationDidChangeSubject(const std::shared_ptr<KXMessagingConversation>&,
                                                       const QString&) {}
    virtual void messagingConversationDidChangeClosedStatus(const std::shared_ptr<KXMessagingConversation>&, bool) {}
    // The conversation moved to the other provider type.
    virtual void messagingConversationDidChangeType(const std::shared_ptr<KXMessagingConversation>&, int) {}
    // The conversation went from a draft to the server, or from two people to more.
    virtual void messagingConversationDidChangeStatus(const std::shared_ptr<KXMessagingConversation>&,
                                                      KXMessagingConversationStatus) {}
    virtual void messagingConversationDidChangeMultiPartyStatus(const std::shared_ptr<KXMessagingConversation>&, bool) {
    }
    virtual void messagingConversationDidAddParticipants(const std::shared_ptr<KXMessagingConversation>&,
                                                         const QList<std::shared_ptr<KXMessagingParticipant>>&) {}
    virtual void messagingConversationDidRemoveParticipants(const std::shared_ptr<KXMessagingConversation>&,
                                                            const QList<std::shared_ptr<KXMessagingParticipant>>&) {}
    virtual void
    messagingConversationDidChangeComposingParticipants(const std::shared_ptr<KXMessagingConversation>&,
                                                        const QList<std::shared_ptr<KXMessagingParticipant>>&) {}
};

// One conversation. A draft (status 0) lives only here until its first message is
// sent, which creates it on the server (status 5 from then on).
class KXMessagingConversation : public std::enable_shared_from_this<KXMessagingConversation> {
public:
    KXMessagingConversation(std::weak_ptr<KXMessagingService> service, QString conversationId, int providerType);

    QString conversationId() const { return m_conversationId; }
    int providerType() const { return m_providerType; }
    KXMessagingConversationStatus status() const { return m_status; }
    QString subject() const { return m_subject; }
    bool isMultiParty() const { return m_participants.size() > 2; }
    bool isClosed() const { return m_closed; }
    bool isActive() const { return m_status >= KXMessagingConversationStatus::FirstActive; }
    QList<std::shared_ptr<KXMessagingParticipant>> participants() const { return m_participants; }
    QList<std::shared_ptr<KXMessagingParticipant>> allParticipants() const { return m_allParticipants; }
    int unreadMessageCount() const { return m_unread; }
    int totalMessageCount() const { return m_messages.size(); }
    QDateTime latestEntryDate() const;
    QDateTime lastAccessDate() const { return m_lastAccess; }
    // The newest entry's date.
    QDateTime lastUpdateDate() const { return latestEntryDate(); }
    // Whether someone else's unread message arrived after the user's last access.
    bool hasUnreadMessagesSinceLastAccess() const;
    // Whether any message carries files, and whether someone else's unread one does.
    bool hasAttachments() const;
    bool hasUnreadAttachments() const;
    QString previewText() const;
    // The user's messages that failed to send and were neither sent again nor removed,
    // oldest first. They are among the messages (and the retrieved data sets) too.
    QList<std::shared_ptr<KXMessage>> failedMessages() const;

    std::shared_ptr<KXCapability> createMessageCapability() const;
    std::shared_ptr<KXCapability> leaveCapability() const;
    std::shared_ptr<KXCapability> markAllContentAsReadCapability() const;
    std::shared_ptr<KXCapability> addParticipantsCapability() const;
    std::shared_ptr<KXCapability> updateSubjectCapability() const;
    std::shared_ptr<KXCapability> startCapability() const;
    std::shared_ptr<KXCapability> updateLastAccessedTimeCapability() const;
    std::shared_ptr<KXCapability> isTypingCapability() const;
    // The participants now typing, the user excluded.
    QList<std::shared_ptr<KXMessagingParticipant>> composingParticipants() const { return m_composing; }

    // The messages the client knows: the newest 15 at first. The data set of every
    // retrieval holds all the client knows, newest first, and takes every later message;
    // asking for the messages before an anchor makes maxCount more of them known.
    std::shared_ptr<KXMessageRetrieval> messages();
    std::shared_ptr<KXMessageRetrieval> messagesBeforeMessage(const std::shared_ptr<KXMessage>& anchor, int maxCount);
    std::shared_ptr<KXMessageRetrieval> messagesAfterMessage(const std::shared_ptr<KXMessage>& anchor, int maxCount);
    std::shared_ptr<KXMessage> createMessage();
    // A draft's participants and subject, used when its first message creates it.
    void addParticipants(const QStringList& addresses, KXMessagingCompletion completion);
    void setSubject(const QString& subject) { m_subject = subject; }
    // A draft keeps the subject for its creation; a started conversation asks the
    // server, which tells every participant.
    void setSubject(const QString& subject, KXMessagingCompletion completion);
    // Adds participants by address (a draft keeps them for its creation); the
    // completion gets those really added.
    void addParticipantAddresses(const QStringList& addresses, KXAddParticipantsCompletion completion);
    // The cloud service adds one contact at a time, by its messaging address.
    void addParticipantWithContact(const std::shared_ptr<KXContact>& contact, KXAddParticipantsCompletion completion);
    // Creates a draft conversation on the server without a message.
    void startWithCompletionHandler(KXMessagingCompletion completion);
    void leaveWithCompletionHandler(KXMessagingCompletion completion);
    void markAllContentAsReadWithCompletionHandler(KXMessagingCompletion completion);
    void updateLastAccessTimeWithCompletionHandler(KXMessagingCompletion completion);
    // Removes a draft or a failed message of the conversation.
    void removeMessage(const std::shared_ptr<KXMessage>& message, KXMessagingCompletion completion);
    // Reports whether the user is typing to the other participants.
    void reportTyping(bool composing);

    void setDelegate(std::weak_ptr<KXMessagingConversationDelegate> delegate) { m_delegate = std::move(delegate); }

    // --- The service's side ---
    std::shared_ptr<KXMessagingService> service() const { return m_service.lock(); }
    void loadFromServer();
    // The server changed the conversation: subject, participants, read state.
    void serverChangedConversation();
    void serverChangedComposing();
    void serverAddedMessage(const QString& messageId);
    void send(const std::shared_ptr<KXMessage>& message, KXMessagingCompletion completion);
    std::shared_ptr<KXMessage> messageWithId(const QString& messageId) const;

private:
    void reportCountChanges();
    void refreshState();
    bool createOnServer(const std::shared_ptr<KXMessagingService>& service, int* code);
    // The far end of a SIP user's conversation gets the message as a SIP MESSAGE.
    void sendOverSip(const std::shared_ptr<KXMessagingService>& service, const std::shared_ptr<KXMessage>& message,
                     KXMessagingCompletion completion);
    // The sending's outcome: the message completed (it has the identifier) or failed.
    void finishSending(const std::shared_ptr<KXMessage>& message, const QString& messageId, int code,
                       KXMessagingCompletion completion);
    // The live retrievals' data sets take a message sent or failed.
    void listInRetrievals(const std::shared_ptr<KXMessage>& message);
    void serverAddParticipants(const QStringList& addresses, KXAddParticipantsCompletion completion);
    // A retrieval of the known messages, with those from index oldest on known too.
    std::shared_ptr<KXMessageRetrieval> knownMessages(int oldest);
    std::shared_ptr<KXMessagingParticipant> participantFor(const QString& address) const;

    std::weak_ptr<KXMessagingService> m_service;
    QString m_conversationId;
    int m_providerType = 0;
    KXMessagingConversationStatus m_status = KXMessagingConversationStatus::Draft;
    QString m_subject;
    QStringList m_draftAddresses;
    QList<std::shared_ptr<KXMessagingParticipant>> m_participants;
    QList<std::shared_ptr<KXMessagingParticipant>> m_allParticipants;
    QList<std::shared_ptr<KXMessage>> m_messages; // oldest first
    QHash<QString, std::shared_ptr<KXMessage>> m_byId;
    QList<std::weak_ptr<KXMessageRetrieval>> m_liveRetrievals;
    std::shared_ptr<KXMessage> m_oldestKnown; // none while nothing is known
    std::weak_ptr<KXMessagingConversationDelegate> m_delegate;
    QList<std::shared_ptr<KXMessagingParticipant>> m_composing;
    bool m_closed = false;
    QDateTime m_lastAccess;
    int m_unread = 0;
    // What the delegate last heard of the counts and the newest entry.
    int m_reportedUnread = 0;
    int m_reportedTotal = 0;
    QDateTime m_reportedLatestEntry;
    bool m_reportedOnce = false;
    qint64 m_nextRequest = 1;
    int m_nextDraft = 1;
};

using KXConversationWatcher = KXDataRetrievalWatcherOf<KXMessagingConversation>;

// One conversation found by a search: the conversation and the matching messages.
using KXMessageWatcher = KXDataRetrievalWatcherOf<KXMessage>;

class KXMessagingSearchConversation {
public:
    KXMessagingSearchConversation(std::shared_ptr<KXMessagingConversation> conversation,
                                  QList<std::shared_ptr<KXMessage>> messages)
        : m_conversation(std::move(conversation)), m_messages(std::move(messages)) {}
    std::shared_ptr<KXMessagingConversation> conversation() const { return m_conversation; }
    QString conversationId() const { return m_conversation ? m_conversation->conversationId() : QString(); }
    QList<std::shared_ptr<KXMessage>> messages() const { return m_messages; }
    // Fills the watcher with the found messages, as the server reported them, and
    // completes it later on the main thread; a failed retrieval fails it.
    void retrieveSearchMessagesWithWatcher(const std::shared_ptr<KXMessageWatcher>& watcher);

private:
    std::shared_ptr<KXMessagingConversation> m_conversation;
    QList<std::shared_ptr<KXMessage>> m_messages;
};

using KXSearchWatcher = KXDataRetrievalWatcherOf<KXMessagingSearchConversation>;

// One answer of an address validation: the asked addresses the provider can reach.
class KXMessagingAddressValidationResult {
public:
    explicit KXMessagingAddressValidationResult(QStringList validAddresses)
        : m_validAddresses(std::move(validAddresses)) {}
    QStringList validAddresses() const { return m_validAddresses; }

private:
    QStringList m_validAddresses;
};
using KXAddressValidationWatcher = KXDataRetrievalWatcherOf<KXMessagingAddressValidationResult>;

struct KXMessagingQuery {
    QString query;
    QString queryAfter;
    int numberResultsPerConversation = 15;
    bool searchParticipants = true;
    bool searchSubject = true;
    bool searchBody = true;
};

// The server's limits of one provider type, in characters and bytes.
struct KXMessagingLimits {
    int maxTextLength = 0;
    int maxConversationSubjectLength = 0;
    qint64 maxAudioSize = 0;
    qint64 maxVideoSize = 0;
    qint64 maxImageSize = 0;
    qint64 maxGenericAttachmentSize = 0;
    bool isRichContentAllowed = false;
};

class KXMessagingServiceDelegate {
public:
    using Service = std::shared_ptr<KXMessagingService>;
    virtual ~KXMessagingServiceDelegate() = default;
    virtual void messagingServiceAvailable(const Service&) {}
    virtual void messagingServiceUnavailable(const Service&) {}
    virtual void messagingServiceProviderAvailable(const Service&, int) {}
    virtual void messagingServiceProviderUnavailable(const Service&, int) {}
    virtual void messagingServiceProviderDidFailWithError(const Service&, int, const Error&) {}
    // The service as a whole failed; the providers' own state is told apart.
    virtual void messagingServiceDidFailWithError(const Service&, const Error&) {}
    // The limits of a provider type changed; messagingLimitsForProviderType answers the new ones.
    virtual void messagingServiceDidChangeMessagingLimits(const Service&, int) {}
    // The contacts matched to the participants of the user's conversations changed.
    virtual void messagingServiceParticipantMatchedContactsChanged(const Service&) {}
    // What the service as a whole, and then one provider type, allows changed.
    virtual void messagingServiceDidChangeCapabilities(const Service&) {}
    virtual void messagingServiceProviderDidChangeCapabilities(const Service&, int) {}
    // The number of conversations with unread content changed, in all and per provider
    // type, and of those with content that arrived after the user's last access.
    virtual void messagingServiceDidChangeNumberOfConversationsWithUnreadContent(const Service&, int) {}
    virtual void messagingServiceProviderDidChangeNumberOfConversationsWithUnreadContent(const Service&, int, int) {}
    virtual void messagingServiceDidChangeNumberOfConversationsWithUnreadContentSinceLastAccess(const Service&, int) {}
    virtual void messagingServiceProviderDidChangeNumberOfConversationsWithUnreadContentSinceLastAccess(const Service&,
                                                                                                        int, int) {}
    // The domains the service as a whole, and then one provider type, routes to changed.
    virtual void messagingServiceDidChangeRoutableDomains(const Service&) {}
    virtual void messagingServiceProviderDidChangeRoutableDomains(const Service&, int, const QStringList&) {}
};

// The user's messaging over the messaging server of the user's deployment, for both
// provider types; or, for a user of a real SIP server, one-to-one text over the SIP agent
// (MESSAGE requests), with the conversations kept in a store of the user's own
// (KXSipMessageStore) on this machine.
class KXMessagingService : public std::enable_shared_from_this<KXMessagingService> {
public:
    explicit KXMessagingService(QString selfAddress);
    // Messages go to and come from the SIP agent of the user's call backend; the
    // conversations are kept in the user's file (sipConversationsFile).
    KXMessagingService(QString selfAddress, std::weak_ptr<KXCallBackend> sipAgent, bool messagingAllowed = true);
    // Where the conversations of a user of a SIP server are kept.
    static QString sipConversationsFile(const QString& selfAddress);
    ~KXMessagingService();
    // Connects to the server; made by the user on first use.
    void start();

    void setDelegate(std::weak_ptr<KXMessagingServiceDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<KXMessagingServiceDelegate> delegate() const { return m_delegate.lock(); }

    bool serviceAvailable() const;
    bool serviceAvailableForProviderType(int providerType) const;
    KXMessagingLimits messagingLimitsForProviderType(int providerType) const;
    std::shared_ptr<KXCapability> retrieveConversationCapabilityForProviderType(int providerType) const;
    std::shared_ptr<KXCapability> searchConversationCapabilityForProviderType(int providerType) const;
    std::shared_ptr<KXCapability> validateParticipantAddressesCapabilityForProviderType(int providerType) const;
    QStringList routableDomainsForProviderType(int providerType) const;
    QString selfAddressForProviderType(int providerType) const;
    QString selfAddress() const { return m_self; }

    // Fills the watcher with the user's conversations and completes it; later
    // conversations are added to it, left ones removed.
    void retrieveActiveConversationsWithWatcher(const std::shared_ptr<KXConversationWatcher>& watcher);
    // A new draft conversation of the provider type; without an identifier while the
    // provider is not available.
    std::shared_ptr<KXMessagingConversation> createConversation(int providerType);
    void searchConversationsWithQuery(const KXMessagingQuery& query, const std::shared_ptr<KXSearchWatcher>& watcher);
    // Asks the server which of the addresses the provider type reaches; the watcher
    // gets one result and completes, or fails.
    void validateAddresses(const QStringList& addresses, const std::shared_ptr<KXAddressValidationWatcher>& watcher,
                           int providerType);
    // The active conversations of the user with any of the addresses (the SDK takes
    // them from the contact's e-mail and messaging addresses).
    void retrieveActiveConversationsForAddresses(const QStringList& addresses,
                                                 const std::shared_ptr<KXConversationWatcher>& watcher);
    // The same for a contact, by its e-mail and messaging addresses.
    void retrieveActiveConversationsForContact(const std::shared_ptr<KXContact>& contact,
                                               const std::shared_ptr<KXConversationWatcher>& watcher);
    void markMessagesAsRead(const QList<std::shared_ptr<KXMessage>>& messages);
    // How often the service asks the server for news; 0 at once. The completion hears
    // the server's answer on the main thread.
    std::shared_ptr<KXCapability> updateRefreshModeCapability() const;
    void setRefreshMode(unsigned refreshMode, KXMessagingCompletion completion);
    // Giving up a conversation: only a draft, which the server never held.
    std::shared_ptr<KXCapability>
    removeConversationCapability(const std::shared_ptr<KXMessagingConversation>& conversation) const;
    void removeConversation(const std::shared_ptr<KXMessagingConversation>& conversation,
                            KXMessagingCompletion completion);
    int numberOfConversationsWithUnreadContent() const;
    int numberOfConversationsWithUnreadContentForProviderType(int providerType) const;
    int numberOfConversationsWithUnreadContentSinceLastAccess() const;
    int numberOfConversationsWithUnreadContentSinceLastAccessForProviderType(int providerType) const;

    // --- The conversations' side ---
    std::shared_ptr<KXMessagingConversation> conversationWithId(const QString& conversationId);
    void conversationCreated(const std::shared_ptr<KXMessagingConversation>& conversation);
    // Where the conversations are held: the messaging server, or the user's own store.
    KXMessageStore& store() const;
    std::weak_ptr<KXMessageStore> storeHandle() const { return m_store; }
    // The SIP agent that carries the messages; none on the messaging server.
    std::shared_ptr<KXCallBackend> sipAgent() const { return m_sipAgent.lock(); }
    bool sendsOverSip() const { return m_sipStore != nullptr; }
    // A text message the SIP agent received from the address.
    void sipMessageReceived(const QString& fromAddress, const QString& fromDisplayName, const QString& text);

private:
    void serverEvent(int kind, const QString& conversationId, const QString& messageId);
    // Tells the delegate whether the provider type is available now.
    void reportProvider(int providerType);
    // Tells the delegate the counts that changed since the last report.
    void reportUnreadCounts();
    void handleServerEvent(int kind, const QString& conversationId, const QString& messageId);
    void reportRoutableDomains(int providerType);

    QString m_self;
    std::weak_ptr<KXCallBackend> m_sipAgent;
    std::shared_ptr<KXMessageStore> m_store;
    // The same store, for a user of a SIP server: what the SIP agent receives goes there.
    std::shared_ptr<KXSipMessageStore> m_sipStore;
    std::weak_ptr<KXMessagingServiceDelegate> m_delegate;
    QHash<QString, std::shared_ptr<KXMessagingConversation>> m_conversations;
    QList<std::weak_ptr<KXConversationWatcher>> m_watchers;
    int m_listener = 0;
    bool m_reportedAvailable = false;            // whether the delegate last heard the service available
    QHash<int, int> m_reportedUnread;            // provider type -> count
    QHash<int, int> m_reportedUnreadSinceAccess; // provider type -> count
};
