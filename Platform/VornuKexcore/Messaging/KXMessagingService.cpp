/*
 * Holds the client side of messaging: conversations with their messages and participants, and the
 * service that finds, creates, searches and watches them, on top of a message store. A request is
 * mostly queued with dispatchMain, asks the store, and turns the returned code into the
 * completion's error. News runs the other way: the listener set in start() queues each store
 * event, the service picks the conversation, the conversation compares the store with what it last
 * held, and delegates, watchers and live retrievals are told of the difference. Conversations
 * refer to their service weakly, and server() answers with an empty store once it is gone. The
 * service must be owned by a shared_ptr before start() is called.
 */
#include "KXMessagingService.h"

#include "KXMessagingAttachment.h"

#include <algorithm>

#include "Platform/Foundation/Dispatch.h"
#include "Platform/VornuKexcore/Contacts/KXContact.h"
#include "Platform/VornuKexcore/Internal/KXCallBackend.h"
#include "KXSipMessageStore.h"
#include "Platform/VornuKexcore/Internal/KXSimulatedMessageStore.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>

namespace {
// The store of a service that is gone: it holds nothing and takes nothing.
class GoneStore final : public KXMessageStore {
public:
    int createConversation(const QString&, const QStringList&, const QString&, int, QString*) override {
        return KXErrorNotRegistered;
    }
    int postMessage(const QString&, const QString&, const QString&, const QStringList&, QString*) override {
        return KXErrorNotRegistered;
    }
    int leaveConversation(const QString&, const QString&) override { return KXErrorNotRegistered; }
    int markRead(const QString&, const QStringList&) override { return KXErrorNotRegistered; }
    int markAllRead(const QString&, const QString&) override { return KXErrorNotRegistered; }
    int changeSubject(const QString&, const QString&, const QString&) override { return KXErrorNotRegistered; }
    int addParticipants(const QString&, const QString&, const QStringList&, QStringList*) override {
        return KXErrorNotRegistered;
    }
    int updateLastAccess(const QString&, const QString&) override { return KXErrorNotRegistered; }
    void setComposing(const QString&, const QString&, bool) override {}
    QStringList composingParticipants(const QString&) const override { return {}; }
    QList<KXStoredConversation> conversationsOf(const QString&) const override { return {}; }
    // An empty answer here makes loadFromServer() and serverChangedConversation() return before
    // they touch their fields, so a conversation keeps its last known state when its service goes.
    std::optional<KXStoredConversation> conversation(const QString&) const override { return std::nullopt; }
    std::optional<KXStoredMessage> message(const QString&, const QString&) const override { return std::nullopt; }
    int unreadCount(const QString&, const QString&) const override { return 0; }
    int search(const QString&, const QString&, int, QList<KXStoredSearchHit>*) const override {
        return KXErrorNotRegistered;
    }
    KXStoredParticipantDetails participantDetails(const QString&) const override { return {}; }
    // Code that asks for a failure before it does its work, such as retrievals, pictures and
    // removals, gets the error from here and needs no test of its own for a service that is gone.
    int failure(KXMessageStoreOperation) const override { return KXErrorNotRegistered; }
    // No listener is kept, and 0 is the number the service reads as not listening.
    int addListener(const QString&, Listener) override { return 0; }
    void removeListener(int) override {}
    bool isProviderAvailable(int) const override { return false; }
    KXMessageStoreLimits limits(int) const override { return {}; }
    int setRefreshMode(const QString&, unsigned) override { return KXErrorNotRegistered; }
    int validateAddresses(int, const QStringList&, QStringList*) const override { return KXErrorNotRegistered; }
};

// One shared instance, built at the first call and living until the program ends, so the reference
// can be handed out without an owner.
KXMessageStore& goneStore() {
    static GoneStore gone;
    return gone;
}
// Picks the store for a service pointer that may be null. The overload below does the same for a
// conversation and holds its service only while it picks, so the reference is for use at once,
// while something else keeps the service alive.
KXMessageStore& server(const KXMessagingService* service) { return service ? service->store() : goneStore(); }
KXMessageStore& server(const KXMessagingConversation* conversation) {
    return server(conversation ? conversation->service().get() : nullptr);
}

// Code 0 means success and gives no error, so a completion can be handed errorFor(code) for either
// outcome.
std::optional<Error> errorFor(int code) {
    if (code == 0) {
        return std::nullopt;
    }
    return KXMakeError(code);
}

// A conversation the server does not hold yet, and one it does.
constexpr auto kConversationDraft = KXMessagingConversationStatus::Draft;
constexpr auto kConversationStarted = KXMessagingConversationStatus::Started;
// How many of the newest messages messages() asks for. With 40 messages it asks from index 25,
// which gives indexes 25 to 39.
constexpr int kPageSize = 15;

// The provider types as the delegate and the server number them.
constexpr int kMultimediaMessaging = int(KXMessagingProviderType::MultimediaMessaging);
// A further provider type would have to be added in several places: here, in
// isKnownProviderType(), in the two-part sums of the unread counts, and in the loops over 0 and 1
// in start() and reportUnreadCounts().
constexpr int kCloudMessaging = int(KXMessagingProviderType::CloudMessaging);
// Used as a gate before the store is asked about a provider or the delegate is told of one, so an
// unknown number counts as a provider that is not available.
bool isKnownProviderType(int providerType) {
    return providerType == kMultimediaMessaging || providerType == kCloudMessaging;
}
} // namespace

// --- KXMessagingConversation -----------------------------------------------------

KXMessagingConversation::KXMessagingConversation(std::weak_ptr<KXMessagingService> service, QString conversationId,
                                                 int providerType)
    : m_service(std::move(service)), m_conversationId(std::move(conversationId)), m_providerType(providerType) {}

// Relies on m_messages running from oldest to newest. Without messages the date is invalid, which
// reportCountChanges() compares like any other value.
QDateTime KXMessagingConversation::latestEntryDate() const {
    return m_messages.isEmpty() ? QDateTime() : m_messages.last()->receivedDate();
}

bool KXMessagingConversation::hasAttachments() const {
    return std::any_of(m_messages.begin(), m_messages.end(),
                       [](const std::shared_ptr<KXMessage>& message) { return message->hasAttachment(); });
}

// The user's own messages are left out, since only what others sent can be unread here.
bool KXMessagingConversation::hasUnreadAttachments() const {
    return std::any_of(m_messages.begin(), m_messages.end(), [](const std::shared_ptr<KXMessage>& message) {
        return message->hasAttachment() && !message->isFromMe() && !message->isRead();
    });
}

// Without a valid last access each unread message of the others counts. With a last access at
// 10:00, one received at 10:00 counts and one received at 9:59 does not, even if it is still
// unread.
bool KXMessagingConversation::hasUnreadMessagesSinceLastAccess() const {
    return std::any_of(m_messages.begin(), m_messages.end(), [&](const std::shared_ptr<KXMessage>& message) {
        // A message that arrived with the last access (the one that opened the
        // conversation) counts as new.
        return !message->isFromMe() && !message->isRead() &&
               (!m_lastAccess.isValid() || message->receivedDate() >= m_lastAccess);
    });
}

// Finds them in m_messages, where finishSending() leaves a message that could not be sent. The
// order is oldest first, as in that list.
QList<std::shared_ptr<KXMessage>> KXMessagingConversation::failedMessages() const {
    QList<std::shared_ptr<KXMessage>> failed;
    for (const auto& message : m_messages) {
        if (message->isFromMe() && message->status() == KXMessageStatus::Failed) {
            failed.append(message);
        }
    }
    return failed;
}

QString KXMessagingConversation::previewText() const {
    return m_messages.isEmpty() ? QString() : m_messages.last()->body();
}

// Status plays no part, so a message can be written in a draft too: the first send() creates the
// conversation on the server. A closed conversation, or one whose service is gone, takes no new
// message.
std::shared_ptr<KXCapability> KXMessagingConversation::createMessageCapability() const {
    return KXCapability::when(bool(m_service.lock()) && !m_closed, KXCapabilityDenialReason::NotSignedIn);
}

std::shared_ptr<KXCapability> KXMessagingConversation::leaveCapability() const {
    return KXCapability::when(m_status == kConversationStarted, KXCapabilityDenialReason::InvalidState);
}

std::shared_ptr<KXCapability> KXMessagingConversation::markAllContentAsReadCapability() const {
    return KXCapability::when(m_status == kConversationStarted, KXCapabilityDenialReason::InvalidState);
}

// A draft takes participants freely because its list is still local. Once started, the
// conversation must also be open. updateSubjectCapability() follows the same rule.
std::shared_ptr<KXCapability> KXMessagingConversation::addParticipantsCapability() const {
    return KXCapability::when(m_status == kConversationDraft || (m_status == kConversationStarted && !m_closed),
                              KXCapabilityDenialReason::InvalidState);
}

std::shared_ptr<KXCapability> KXMessagingConversation::updateSubjectCapability() const {
    return KXCapability::when(m_status == kConversationDraft || (m_status == kConversationStarted && !m_closed),
                              KXCapabilityDenialReason::InvalidState);
}

// m_draftAddresses leaves the user out, so a draft that holds nobody else cannot be started.
std::shared_ptr<KXCapability> KXMessagingConversation::startCapability() const {
    return KXCapability::when(m_status == kConversationDraft && !m_draftAddresses.isEmpty(),
                              KXCapabilityDenialReason::InvalidState);
}

std::shared_ptr<KXCapability> KXMessagingConversation::updateLastAccessedTimeCapability() const {
    return KXCapability::when(m_status == kConversationStarted, KXCapabilityDenialReason::InvalidState);
}

// reportTyping() asks this first, so a draft, which the server does not hold yet, reports no
// typing.
std::shared_ptr<KXCapability> KXMessagingConversation::isTypingCapability() const {
    return KXCapability::when(m_status == kConversationStarted, KXCapabilityDenialReason::InvalidState);
}

// Returns the object already held for the address, whatever its letter case, and otherwise builds
// a new one that is not added to any list. Participants are compared by pointer elsewhere, as in
// serverChangedConversation(), so a caller that wants to keep a new one has to append it itself;
// two calls for an unlisted address give two objects.
std::shared_ptr<KXMessagingParticipant> KXMessagingConversation::participantFor(const QString& address) const {
    for (const auto& participant : m_allParticipants) {
        if (participant->address().compare(address, Qt::CaseInsensitive) == 0) {
            return participant;
        }
    }
    auto service = m_service.lock();
    const bool local = service && service->selfAddress().compare(address, Qt::CaseInsensitive) == 0;
    auto participant = std::make_shared<KXMessagingParticipant>(address, local);
    const auto details = server(this).participantDetails(address);
    QList<KXMessagingParticipantPhoneNumber> phones;
    for (const auto& phone : details.phones) {
        phones.append({phone.primary, phone.type, phone.value});
    }
    // The details are taken once, when the object is built. Of the picture only its presence is
    // passed on; the bytes are fetched from the store when retrievePictureWithCompletionHandler()
    // asks for them.
    participant->setDetails(details.firstName, details.lastName, details.displayName, phones,
                            !details.picture.isEmpty(), KXMessagingProviderType(m_providerType));
    if (service) {
        // Gives the participant its own way to the store for later picture requests. One built
        // without a service gets none here.
        participant->setStore(service->storeHandle());
    }
    return participant;
}

// The store is asked at once and only the handler waits for the main queue. The handler gets
// either an error with an empty picture, or no error with what the store holds, which is empty for
// a participant without a picture. If the store is gone, the empty store supplies the error.
void KXMessagingParticipant::retrievePictureWithCompletionHandler(PictureHandler handler) {
    // The locked pointer has to live to the end of the method, because the reference below points
    // into it.
    const auto held = m_store.lock();
    KXMessageStore& store = held ? *held : goneStore();
    const int failure = store.failure(KXMessageStoreOperation::RetrievePicture);
    const QByteArray picture = failure ? QByteArray() : store.participantDetails(m_address).picture;
    dispatchMain([handler = std::move(handler), failure, picture] {
        if (handler) {
            handler(picture, failure ? std::optional<Error>(KXMakeError(failure)) : std::nullopt);
        }
    });
}

namespace {
// Turns a stored message into the client's object. Its status is Completed, since what the store
// holds has been sent. The read mark is not set here, so both callers register the message in
// m_byId and then run refreshState(), which sets it. The participant lookup is passed in so that
// sender and event participants resolve to the conversation's own objects.
std::shared_ptr<KXMessage>
messageFromServer(const std::weak_ptr<KXMessagingConversation>& owner, const KXStoredMessage& stored,
                  const std::function<std::shared_ptr<KXMessagingParticipant>(const QString&)>& participantFor) {
    auto message =
        std::make_shared<KXMessage>(owner, stored.messageId, KXMessageType(stored.type), KXMessageStatus::Completed,
                                    stored.body, participantFor(stored.from), stored.received);
    message->setAttachmentNames(stored.attachmentNames);
    message->setCoalesced(stored.coalesced);
    QList<std::shared_ptr<KXMessagingParticipant>> participants;
    for (const auto& address : stored.participants) {
        participants.append(participantFor(address));
    }
    message->setEventDetails(stored.subject, participants, KXMessageReasonType(stored.reasonType));
    QList<std::shared_ptr<KXMessagingAttachment>> attachments;
    for (const auto& attachment : stored.attachments) {
        // Each attachment is given the address of its content on the server, not the content; a
        // file is fetched only when its download is asked for.
        attachments.append(KXMessagingAttachment::received(attachment.name, attachment.mimeType, attachment.isThumbnail,
                                                           attachment.url));
    }
    message->setReceivedAttachments(attachments);
    return message;
}
} // namespace

// Fills the conversation from the store, and leaves it as it is when the store does not know the
// identifier. It can run again: known participants and messages keep their objects. The
// participants are set before the messages are built, because the messages look up their sender
// through participantFor(), which would otherwise build separate objects for the same people.
void KXMessagingConversation::loadFromServer() {
    auto stored = server(this).conversation(m_conversationId);
    if (!stored) {
        return;
    }
    m_status = kConversationStarted;
    m_providerType = stored->providerType;
    m_subject = stored->subject;
    m_closed = stored->closed;
    // Collected in a list of its own because participantFor() still reads m_allParticipants during
    // the loop, which lets a repeated load find the objects already there.
    QList<std::shared_ptr<KXMessagingParticipant>> all;
    for (const auto& address : stored->allParticipants) {
        all.append(participantFor(address));
    }
    m_allParticipants = all;
    m_participants.clear();
    for (const auto& participant : all) {
        // The stored list of present participants is searched with a lower-case address, so the
        // store has to keep its addresses in lower case. Those who left stay in m_allParticipants
        // only.
        if (stored->participants.contains(participant->address().toLower())) {
            m_participants.append(participant);
        }
    }
    auto self = weak_from_this();
    for (const auto& message : stored->messages) {
        // A message already held is skipped, so its object, and the places that point to it, stay
        // valid.
        if (m_byId.contains(message.messageId)) {
            continue;
        }
        auto kxMessage =
            messageFromServer(self, message, [this](const QString& address) { return participantFor(address); });
        m_messages.append(kxMessage);
        m_byId.insert(message.messageId, kxMessage);
    }
    // Oldest first is the order the rest of the class counts on: the last entry is the newest for
    // the preview and the latest date, and knownMessages() uses the indexes as positions in time.
    std::sort(m_messages.begin(), m_messages.end(),
              [](const auto& a, const auto& b) { return a->receivedDate() < b->receivedDate(); });
    // Has to come after the messages are in m_byId, since the read marks are set through it. On
    // the first load this also sets the baseline of the counts, which is not reported as a change.
    refreshState();
}

// Reads again what depends on the user: the read mark of each known message, the unread count and
// the last access. Then it reports the counts that differ. With the service gone there is no user
// address to look these up by, so the old values stay.
void KXMessagingConversation::refreshState() {
    auto service = m_service.lock();
    if (!service) {
        return;
    }
    auto stored = server(this).conversation(m_conversationId);
    if (!stored) {
        return;
    }
    const auto self = service->selfAddress().toLower();
    for (const auto& message : stored->messages) {
        // The store may list a message the client has not taken in yet; it has no entry here and
        // is passed over.
        if (auto known = m_byId.value(message.messageId)) {
            known->setRead(message.readBy.contains(self));
        }
    }
    m_unread = server(this).unreadCount(m_conversationId, self);
    // Without an entry for the user the date is invalid, which hasUnreadMessagesSinceLastAccess()
    // takes as never opened.
    m_lastAccess = stored->lastAccess.value(self);
    reportCountChanges();
}

// Compares the latest date, the total and the unread count with those last reported, and tells the
// delegate only of the ones that differ. If a message of another participant arrives and the total
// goes from 4 to 5 and the unread count from 0 to 1, the calls are latest time, total, unread
// count, in that order.
void KXMessagingConversation::reportCountChanges() {
    const QDateTime latest = latestEntryDate();
    const int total = totalMessageCount();
    if (!m_reportedOnce) {
        // The first state is what the conversation starts with, not a change.
        m_reportedOnce = true;
        m_reportedLatestEntry = latest;
        m_reportedTotal = total;
        m_reportedUnread = m_unread;
        return;
    }
    const bool latestChanged = latest != m_reportedLatestEntry;
    const bool totalChanged = total != m_reportedTotal;
    const bool unreadChanged = m_unread != m_reportedUnread;
    // The new values are stored before the delegate is called, so a delegate that causes another
    // refresh from its callback does not hear the same change twice. They are stored without a
    // delegate too, so one set later hears only later changes.
    m_reportedLatestEntry = latest;
    m_reportedTotal = total;
    m_reportedUnread = m_unread;
    auto delegate = m_delegate.lock();
    if (!delegate) {
        return;
    }
    // A strong pointer for the length of the calls: the conversation stays alive even if a
    // callback drops the last other reference to it.
    const auto self = shared_from_this();
    if (latestChanged) {
        delegate->messagingConversationDidChangeLatestEntryTime(self, latest);
    }
    if (totalChanged) {
        delegate->messagingConversationDidChangeTotalMessageCount(self, total);
    }
    if (unreadChanged) {
        delegate->messagingConversationDidChangeTotalUnreadMessageCount(self, m_unread);
    }
}

// Brings the conversation in line with the store and reports what differs. The differences are
// worked out first, all fields are updated next, and only then is the delegate told, so that a
// callback which reads the conversation sees the new state as a whole.
void KXMessagingConversation::serverChangedConversation() {
    auto stored = server(this).conversation(m_conversationId);
    if (!stored) {
        return;
    }
    const bool subjectChanged = stored->subject != m_subject;
    m_subject = stored->subject;
    const bool closedChanged = stored->closed != m_closed;
    m_closed = stored->closed;
    const bool typeChanged = stored->providerType != m_providerType;
    m_providerType = stored->providerType;
    // Has to be read before the participant lists change below, because it is compared with
    // isMultiParty() at the end.
    const bool wasMultiParty = isMultiParty();
    QList<std::shared_ptr<KXMessagingParticipant>> added;
    QList<std::shared_ptr<KXMessagingParticipant>> removed;
    for (const auto& address : stored->allParticipants) {
        auto participant = participantFor(address);
        // Newcomers are added to the list of everyone who ever took part before the comparison
        // below walks it. Nobody is taken out of that list here, so messages of someone who left
        // still find their sender.
        if (!m_allParticipants.contains(participant)) {
            m_allParticipants.append(participant);
        }
    }
    for (const auto& participant : m_allParticipants) {
        // Compares presence now with presence before. If A and B were present and the store lists
        // A and C, then C is added, B is removed and A is left alone.
        const bool now = stored->participants.contains(participant->address().toLower());
        const bool before = m_participants.contains(participant);
        if (now && !before) {
            m_participants.append(participant);
            added.append(participant);
        } else if (!now && before) {
            m_participants.removeAll(participant);
            // Someone who left can no longer be typing, so the entry goes with the participant.
            m_composing.removeAll(participant);
            removed.append(participant);
        }
    }
    // Runs before the calls below, so changes of the counts reach the delegate ahead of the
    // subject, status and participant changes.
    refreshState();
    auto delegate = m_delegate.lock();
    if (!delegate) {
        return;
    }
    auto self = shared_from_this();
    if (subjectChanged) {
        delegate->messagingConversationDidChangeSubject(self, m_subject);
    }
    if (closedChanged) {
        delegate->messagingConversationDidChangeClosedStatus(self, m_closed);
    }
    if (typeChanged) {
        delegate->messagingConversationDidChangeType(self, m_providerType);
    }
    if (!added.isEmpty()) {
        delegate->messagingConversationDidAddParticipants(self, added);
    }
    if (!removed.isEmpty()) {
        delegate->messagingConversationDidRemoveParticipants(self, removed);
    }
    if (isMultiParty() != wasMultiParty) {
        delegate->messagingConversationDidChangeMultiPartyStatus(self, isMultiParty());
    }
    // The general notice comes last and is sent even when none of the specific calls above
    // applied.
    delegate->messagingConversationDidChange(self);
}

// Rebuilds the list of those typing from the store, leaving the user out, and tells the delegate
// only when the list differs from the last one.
void KXMessagingConversation::serverChangedComposing() {
    auto service = m_service.lock();
    QList<std::shared_ptr<KXMessagingParticipant>> typing;
    for (const auto& address : server(this).composingParticipants(m_conversationId)) {
        if (!service || address != service->selfAddress()) {
            typing.append(participantFor(address));
        }
    }
    // The lists are compared by pointer and order. This works for listed participants because
    // participantFor() returns the same object for them each time.
    if (typing == m_composing) {
        return;
    }
    m_composing = typing;
    if (auto delegate = m_delegate.lock()) {
        delegate->messagingConversationDidChangeComposingParticipants(shared_from_this(), m_composing);
    }
}

// Builds a retrieval that holds the messages from the index oldest, where 0 is the oldest message,
// up to the newest. The range only widens. With 40 messages, messages() asks from 25; asking for
// 10 before that message moves the start to 15; a later messages() asks from 25 again but still
// gets 15 to 39.
std::shared_ptr<KXMessageRetrieval> KXMessagingConversation::knownMessages(int oldest) {
    // The client knows the messages from the newest down to the oldest it ever asked for:
    // every retrieval's data set holds them all, newest first, and takes the later ones.
    const int known = m_oldestKnown ? int(m_messages.indexOf(m_oldestKnown)) : -1;
    // The asked index is raised to 0 if it is negative, so a request for more messages than there
    // are starts at the first. Once a start is known, the smaller of the two wins.
    const int from = known < 0 ? std::max(oldest, 0) : std::min(std::max(oldest, 0), known);
    // The start is remembered as a message and not as an index, since indexes shift when messages
    // are removed. An index at the end of the list means nothing is known yet and is remembered as
    // null.
    m_oldestKnown = from < m_messages.size() ? m_messages.at(from) : nullptr;
    auto retrieval = KXMessageRetrieval::create(m_nextRequest++);
    QList<std::shared_ptr<KXMessage>> values; // newest first
    for (int i = int(m_messages.size()) - 1; i >= from; --i) {
        values.append(m_messages.at(i));
    }
    retrieval->dataSet()->replaceAll(values);
    // The conversation holds its retrievals weakly. One stays up to date for as long as its user
    // keeps it, and the entries of released ones are cleared out whenever the list is used here.
    m_liveRetrievals.removeIf([](const auto& weak) { return weak.expired(); });
    m_liveRetrievals.append(retrieval);
    // Whether the retrieval fails is settled now; the outcome is told later, so the caller can
    // attach to the returned retrieval first. The queued call holds the retrieval, which therefore
    // lives at least until it has been told.
    const int failure = server(this).failure(KXMessageStoreOperation::Retrieve);
    dispatchMain([retrieval, failure] {
        if (failure) {
            retrieval->fail(KXMakeError(failure));
        } else {
            retrieval->complete();
        }
    });
    return retrieval;
}

// With fewer messages than a page the index is negative, for example 10 - 15 = -5, and
// knownMessages() starts at 0.
std::shared_ptr<KXMessageRetrieval> KXMessagingConversation::messages() {
    return knownMessages(int(m_messages.size()) - kPageSize);
}

std::shared_ptr<KXMessageRetrieval>
KXMessagingConversation::messagesBeforeMessage(const std::shared_ptr<KXMessage>& anchor, int maxCount) {
    // The anchor is found by pointer, so it must be an object this conversation handed out. A null
    // or unlisted anchor asks from the end of the list, which returns the range already known
    // without widening it.
    const int index = anchor ? int(m_messages.indexOf(anchor)) : -1;
    return knownMessages(index < 0 ? int(m_messages.size()) : index - maxCount);
}

// Both arguments are ignored. Asking from the end of the list never widens the range, so the
// result is the messages known so far, or an empty set before the first retrieval.
std::shared_ptr<KXMessageRetrieval> KXMessagingConversation::messagesAfterMessage(const std::shared_ptr<KXMessage>&,
                                                                                  int) {
    // Every newer message is known already.
    return knownMessages(int(m_messages.size()));
}

// The draft is not in m_messages yet; finishSending() puts it there once it was sent or has
// failed. Its identifier is local, counted within this conversation, and is replaced by the
// store's when the message is sent.
std::shared_ptr<KXMessage> KXMessagingConversation::createMessage() {
    auto service = m_service.lock();
    auto from = participantFor(service ? service->selfAddress() : QString());
    return std::make_shared<KXMessage>(weak_from_this(), QStringLiteral("draft-%1").arg(m_nextDraft++),
                                       KXMessageType::Text, KXMessageStatus::Draft, QString(), from,
                                       QDateTime::currentDateTimeUtc());
}

// Extends the participants of a draft. The lists change during the call, so a capability or a
// start asked for right after sees them, while the delegate and then the completion are told
// later. Addresses that are skipped cause no error.
void KXMessagingConversation::addParticipants(const QStringList& addresses, KXMessagingCompletion completion) {
    // The server checks the participants of a draft too; a test can make it fail.
    const int injected =
        addParticipantsCapability()->allowed() ? server(this).failure(KXMessageStoreOperation::AddParticipants) : 0;
    if (injected != 0) {
        dispatchMain([completion = std::move(completion), injected] {
            if (completion) {
                completion(KXMakeError(injected));
            }
        });
        return;
    }
    const bool allowed = addParticipantsCapability()->allowed();
    auto service = m_service.lock();
    QList<std::shared_ptr<KXMessagingParticipant>> added;
    // Done with the first request only, while nobody is listed yet, and before the others, so the
    // user stands first in the list.
    if (allowed && m_participants.isEmpty() && service) {
        // The user is a participant of its own draft.
        auto self = participantFor(service->selfAddress());
        m_allParticipants.append(self);
        m_participants.append(self);
        added.append(self);
    }
    if (allowed) {
        for (const auto& address : addresses) {
            const auto lower = address.trimmed().toLower();
            // Addresses are compared trimmed and in lower case, so " ANN " and "ann" are one
            // entry. Blank ones, repeats and the user's own address are passed over.
            if (lower.isEmpty() || m_draftAddresses.contains(lower) || (service && lower == service->selfAddress())) {
                continue;
            }
            // The server takes no participant it cannot reach.
            if (server(this).isAddressRefused(m_providerType, lower)) {
                continue;
            }
            // Only the others go in here: createOnServer() hands the user's address to the store
            // separately.
            m_draftAddresses.append(lower);
            auto participant = participantFor(lower);
            m_allParticipants.append(participant);
            m_participants.append(participant);
            added.append(participant);
        }
    }
    // The participants added are captured now, so the delegate hears exactly what this call
    // changed. The conversation is held weakly; if it is gone by then, the completion still runs.
    dispatchMain([weak = weak_from_this(), added, completion = std::move(completion), allowed] {
        auto self = weak.lock();
        auto delegate = self ? self->m_delegate.lock() : nullptr;
        if (delegate && !added.isEmpty()) {
            delegate->messagingConversationDidAddParticipants(self, added);
        }
        if (completion) {
            completion(allowed ? std::nullopt : std::optional<Error>(KXMakeError(KXErrorCapabilityDenied)));
        }
    });
}

// Sends in steps on the main queue: a draft conversation is created first, then the text goes to
// the SIP agent or straight into the store, and finishSending() records the outcome. Where the
// service is already gone the message is marked failed without being listed, as there is no store
// to send it to.
void KXMessagingConversation::send(const std::shared_ptr<KXMessage>& message, KXMessagingCompletion completion) {
    dispatchMain([weak = weak_from_this(), message, completion = std::move(completion)] {
        auto self = weak.lock();
        auto service = self ? self->service() : nullptr;
        if (!service) {
            message->serverUpdate({}, KXMessageStatus::Failed, {});
            completion(KXMakeError(KXErrorNotRegistered));
            return;
        }
        int code = 0;
        if (self->m_status == kConversationDraft) {
            // Sets the code on failure. The steps below are then skipped and finishSending() gets
            // that code, so a message whose conversation could not be created is listed as failed
            // like any other.
            self->createOnServer(service, &code);
        }
        // Tested together with the code, so nothing goes out over SIP for a conversation that was
        // not created.
        if (code == 0 && service->sendsOverSip()) {
            self->sendOverSip(service, message, std::move(completion));
            return;
        }
        QString messageId;
        if (code == 0) {
            code = server(self.get())
                       .postMessage(self->m_conversationId, service->selfAddress(), message->body(),
                                    message->attachmentNames(), &messageId);
        }
        self->finishSending(message, messageId, code, std::move(completion));
    });
}

// Here the order is the reverse of the plain path: the far end is asked first, and only a message
// it accepted is posted to the store.
void KXMessagingConversation::sendOverSip(const std::shared_ptr<KXMessagingService>& service,
                                          const std::shared_ptr<KXMessage>& message, KXMessagingCompletion completion) {
    // One to one: the other participant is the message's addressee.
    QStringList others;
    // The addressee comes from the store's list of present participants, read at the moment of
    // sending. A conversation the store does not hold gives an empty list and so ends in the
    // refusal below.
    const auto held = server(this).conversation(m_conversationId);
    for (const QString& address : held ? held->participants : QStringList()) {
        if (address.compare(service->selfAddress(), Qt::CaseInsensitive) != 0) {
            others << address;
        }
    }
    auto agent = service->sipAgent();
    // SIP text needs an agent, exactly one other participant and no files. Without an agent the
    // error is KXErrorNotRegistered, whatever else is missing; with one, a group or an attachment
    // gives KXErrorNotSupported.
    if (!agent || others.size() != 1 || !message->attachmentNames().isEmpty()) {
        finishSending(message, QString(), agent ? int(KXErrorNotSupported) : int(KXErrorNotRegistered),
                      std::move(completion));
        return;
    }
    std::weak_ptr<KXMessagingConversation> weak = weak_from_this();
    // The answer may come much later, so the conversation is held weakly, while the message is
    // held strongly so that its status can still be set.
    agent->sendTextMessage(others.first(), message->body(), [weak, message, completion](int code) mutable {
        auto self = weak.lock();
        auto owner = self ? self->service() : nullptr;
        if (!self || !owner) {
            message->serverUpdate({}, KXMessageStatus::Failed, {});
            // A refusal by the agent keeps its own code. If the agent reported success but the
            // conversation or its service has gone, nothing can be stored, and the error says not
            // registered.
            completion(KXMakeError(code != 0 ? code : int(KXErrorNotRegistered)));
            return;
        }
        // What the far end took is kept in the conversation; a refusal is not.
        QString messageId;
        if (code == 0) {
            code = server(self.get())
                       .postMessage(self->m_conversationId, owner->selfAddress(), message->body(), {}, &messageId);
        }
        self->finishSending(message, messageId, code, std::move(completion));
    });
}

// The common end of both ways of sending. Code 0 means the store holds the message under
// messageId; any other code is the reason it was not sent.
void KXMessagingConversation::finishSending(const std::shared_ptr<KXMessage>& message, const QString& messageId,
                                            int code, KXMessagingCompletion completion) {
    // A message that failed stays among the conversation's messages (once), as the
    // newest at the time it was tried, until it is sent again or removed: the retrieved
    // data sets list it like a sent one.
    if (code != 0) {
        const bool listed = m_messages.contains(message);
        // The first failure stamps the message with the present time. A repeated one passes an
        // invalid date instead of a new time, in keeping with the message holding its place in the
        // list.
        message->serverUpdate({}, KXMessageStatus::Failed, listed ? QDateTime() : QDateTime::currentDateTimeUtc());
        if (!listed) {
            m_messages.append(message);
        }
        listInRetrievals(message);
        completion(errorFor(code));
        return;
    }
    // Sending ends the typing, so the others are not left with a typing notice beside the message
    // itself.
    reportTyping(false);
    auto stored = server(this).message(m_conversationId, messageId);
    // The time is the one the store recorded, so the message lines up with those received through
    // it.
    message->serverUpdate(messageId, KXMessageStatus::Completed, stored ? stored->received : QDateTime());
    message->setCoalesced(stored && stored->coalesced);
    // Taken out first, because a message sent again after a failure is already listed: without
    // this it would appear twice. It then moves to the end, as the newest.
    m_messages.removeAll(message);
    m_messages.append(message);
    // From here on the message is known by its new identifier, so serverAddedMessage() returns
    // early when the store announces the same message and no second object is made.
    m_byId.insert(messageId, message);
    listInRetrievals(message);
    completion(std::nullopt);
}

void KXMessagingConversation::listInRetrievals(const std::shared_ptr<KXMessage>& message) {
    // New to a data set: added as its newest; already there (a failed message sent
    // again): its change is told where it stands.
    m_liveRetrievals.removeIf([](const auto& weak) { return weak.expired(); });
    for (const auto& weakRetrieval : m_liveRetrievals) {
        if (auto retrieval = weakRetrieval.lock()) {
            const auto dataSet = retrieval->dataSet();
            // Looks for the object itself and not its identifier, since sending gives the message
            // a new identifier while the data set may already list it as failed.
            const int index = dataSet->indexWhere([&](const KXMessage& listed) { return &listed == message.get(); });
            if (index < 0) {
                dataSet->insertValue(message, 0);
            } else {
                dataSet->updateValueAtIndex(index);
            }
        }
    }
}

// Turns a draft into a conversation of the store, with the participants and the subject gathered
// so far. On failure the store's code is left in *code, the draft is unchanged and can be tried
// again.
bool KXMessagingConversation::createOnServer(const std::shared_ptr<KXMessagingService>& service, int* code) {
    QString id = m_conversationId;
    *code = server(this).createConversation(service->selfAddress(), m_draftAddresses, m_subject, m_providerType, &id);
    if (*code != 0) {
        return false;
    }
    // The identifier is passed in as the draft's own and taken over as the store leaves it. It has
    // to be set before conversationCreated(), which files the conversation under it; a later store
    // event for that identifier then finds this object instead of loading a second one.
    m_conversationId = id;
    m_status = kConversationStarted;
    service->conversationCreated(shared_from_this());
    if (auto delegate = m_delegate.lock()) {
        delegate->messagingConversationDidChangeStatus(shared_from_this(), m_status);
    }
    return true;
}

// Goes one of three ways: refused, kept locally for a draft until createOnServer() passes it on,
// or sent to the store for a started conversation. In the last case m_subject is not touched here;
// serverChangedConversation() takes the new subject over and tells the delegate.
void KXMessagingConversation::setSubject(const QString& subject, KXMessagingCompletion completion) {
    if (!updateSubjectCapability()->allowed()) {
        dispatchMain([completion = std::move(completion)] {
            if (completion) {
                completion(KXMakeError(KXErrorCapabilityDenied));
            }
        });
        return;
    }
    if (m_status == kConversationDraft) {
        m_subject = subject;
        dispatchMain([completion = std::move(completion)] {
            if (completion) {
                completion(std::nullopt);
            }
        });
        return;
    }
    dispatchMain([weak = weak_from_this(), subject, completion = std::move(completion)] {
        auto self = weak.lock();
        auto service = self ? self->service() : nullptr;
        const int code = service
                             ? server(self.get()).changeSubject(self->m_conversationId, service->selfAddress(), subject)
                             : int(KXErrorNotRegistered);
        if (completion) {
            completion(errorFor(code));
        }
    });
}

// Adds participants and reports which ones were added. A draft is changed locally; a started
// conversation asks the store.
void KXMessagingConversation::addParticipantAddresses(const QStringList& addresses,
                                                      KXAddParticipantsCompletion completion) {
    if (!addParticipantsCapability()->allowed()) {
        dispatchMain([completion = std::move(completion)] {
            if (completion) {
                completion({}, KXMakeError(KXErrorCapabilityDenied));
            }
        });
        return;
    }
    if (m_status == kConversationDraft) {
        // addParticipants() reports only an error, so the participants added are found by
        // comparing the list before with the list after. For an empty draft and one new address
        // the result is the user and that address.
        const auto before = m_participants;
        addParticipants(addresses, [weak = weak_from_this(), before,
                                    completion = std::move(completion)](const std::optional<Error>& error) {
            QList<std::shared_ptr<KXMessagingParticipant>> added;
            if (auto self = weak.lock()) {
                // The user, let into its own draft with the first request, counts as added.
                for (const auto& participant : self->m_participants) {
                    if (!before.contains(participant)) {
                        added.append(participant);
                    }
                }
            }
            if (completion) {
                completion(added, error);
            }
        });
        return;
    }
    serverAddParticipants(addresses, std::move(completion));
}

// Asks the store to add the participants and returns those it says it took. The conversation's own
// lists are not changed here; that happens in serverChangedConversation(), when the store reports
// the conversation as changed.
void KXMessagingConversation::serverAddParticipants(const QStringList& addresses,
                                                    KXAddParticipantsCompletion completion) {
    dispatchMain([weak = weak_from_this(), addresses, completion = std::move(completion)] {
        auto self = weak.lock();
        auto service = self ? self->service() : nullptr;
        if (!service) {
            if (completion) {
                completion({}, KXMakeError(KXErrorNotRegistered));
            }
            return;
        }
        QStringList added;
        const int code =
            server(self.get()).addParticipants(self->m_conversationId, service->selfAddress(), addresses, &added);
        QList<std::shared_ptr<KXMessagingParticipant>> participants;
        for (const auto& address : added) {
            participants.append(self->participantFor(address));
        }
        if (completion) {
            completion(participants, errorFor(code));
        }
    });
}

// Uses one address of the contact: the first instant messaging address that is not blank, or else
// the first such e-mail address. A null contact, or one with blank addresses only, ends with
// KXErrorInvalidParameter.
void KXMessagingConversation::addParticipantWithContact(const std::shared_ptr<KXContact>& contact,
                                                        KXAddParticipantsCompletion completion) {
    QString address;
    if (contact) {
        for (const auto& im : contact->IMAddresses()) {
            if (!im.value.trimmed().isEmpty()) {
                address = im.value.trimmed();
                break;
            }
        }
        if (address.isEmpty()) {
            for (const auto& email : contact->emailAddresses()) {
                if (!email.address.trimmed().isEmpty()) {
                    address = email.address.trimmed();
                    break;
                }
            }
        }
    }
    if (address.isEmpty()) {
        dispatchMain([completion = std::move(completion)] {
            if (completion) {
                completion({}, KXMakeError(KXErrorInvalidParameter));
            }
        });
        return;
    }
    addParticipantAddresses({address}, std::move(completion));
}

// Creates the conversation without sending a message. Permission is judged when the call is made,
// the service when the work runs; a missing service takes precedence over a refusal in the error
// reported.
void KXMessagingConversation::startWithCompletionHandler(KXMessagingCompletion completion) {
    const bool allowed = startCapability()->allowed();
    dispatchMain([weak = weak_from_this(), allowed, completion = std::move(completion)] {
        auto self = weak.lock();
        auto service = self ? self->service() : nullptr;
        int code = allowed ? 0 : int(KXErrorCapabilityDenied);
        if (!service) {
            code = KXErrorNotRegistered;
        } else if (allowed) {
            self->createOnServer(service, &code);
        }
        if (completion) {
            completion(errorFor(code));
        }
    });
}

void KXMessagingConversation::updateLastAccessTimeWithCompletionHandler(KXMessagingCompletion completion) {
    dispatchMain([weak = weak_from_this(), completion = std::move(completion)] {
        auto self = weak.lock();
        auto service = self ? self->service() : nullptr;
        const int code = service ? server(self.get()).updateLastAccess(self->m_conversationId, service->selfAddress())
                                 : int(KXErrorNotRegistered);
        // The store sets the new last access, so it is read back from there. That is what takes
        // older unread messages out of hasUnreadMessagesSinceLastAccess().
        if (self && code == 0) {
            self->refreshState();
        }
        if (completion) {
            completion(errorFor(code));
        }
    });
}

// Removes a message that its capability lets go from the conversation's own list, once the store
// reports no failure for this operation. Permission is judged at the time of the call, and a null
// message counts as not allowed.
void KXMessagingConversation::removeMessage(const std::shared_ptr<KXMessage>& message,
                                            KXMessagingCompletion completion) {
    const bool allowed = message && message->removeCapability()->allowed();
    dispatchMain([weak = weak_from_this(), message, allowed, completion = std::move(completion)] {
        auto self = weak.lock();
        // If the conversation is gone, the pointer is null and the empty store answers with
        // KXErrorNotRegistered, so a code of 0 needs a store that is still there.
        int code =
            allowed ? server(self.get()).failure(KXMessageStoreOperation::RemoveMessage) : int(KXErrorCapabilityDenied);
        if (code == 0 && self && self->m_oldestKnown == message) {
            // The oldest known message goes: the next newer one is the oldest known.
            const int index = int(self->m_messages.indexOf(message));
            // Must happen before the message leaves the list, since its index is needed. If index
            // 3 was the start, the message at index 4 takes over; if no newer one follows, nothing
            // counts as known any more.
            self->m_oldestKnown = index + 1 < self->m_messages.size() ? self->m_messages.at(index + 1) : nullptr;
        }
        if (code == 0 && self && self->m_messages.removeAll(message) > 0) {
            self->m_byId.remove(message->messageId());
            // A failed message leaves the data sets that list it.
            for (const auto& weakRetrieval : self->m_liveRetrievals) {
                if (auto retrieval = weakRetrieval.lock()) {
                    const auto dataSet = retrieval->dataSet();
                    dataSet->removeValuesAtIndexes(
                        {dataSet->indexWhere([&](const KXMessage& listed) { return &listed == message.get(); })});
                }
            }
            // Told last, when the list, the index by identifier and the data sets no longer hold
            // the message.
            if (auto delegate = self->m_delegate.lock()) {
                delegate->messagingConversationDidRemoveMessages(self, {message});
            }
        }
        if (completion) {
            completion(errorFor(code));
        }
    });
}

void KXMessagingConversation::reportTyping(bool composing) {
    if (!isTypingCapability()->allowed()) {
        return;
    }
    if (auto service = m_service.lock()) {
        server(this).setComposing(m_conversationId, service->selfAddress(), composing);
    }
}

// Takes in a message the store announced. It is registered first, then refreshState() sets its
// read mark and reports the counts, and only after that do the live data sets and the delegate get
// it, so they see it with the right read state.
void KXMessagingConversation::serverAddedMessage(const QString& messageId) {
    // The message may be here already, because the user sent it or because the conversation was
    // loaded with it; it is not announced again.
    if (m_byId.contains(messageId)) {
        return;
    }
    auto stored = server(this).message(m_conversationId, messageId);
    if (!stored) {
        return;
    }
    auto message = messageFromServer(weak_from_this(), *stored,
                                     [this](const QString& address) { return participantFor(address); });
    m_messages.append(message);
    m_byId.insert(messageId, message);
    refreshState();
    m_liveRetrievals.removeIf([](const auto& weak) { return weak.expired(); });
    for (const auto& weakRetrieval : m_liveRetrievals) {
        if (auto retrieval = weakRetrieval.lock()) {
            // Data sets run newest first, the opposite of m_messages, so the newest message goes
            // in at index 0 here and at the end there.
            retrieval->dataSet()->insertValue(message, 0);
        }
    }
    if (auto delegate = m_delegate.lock()) {
        delegate->messagingConversationDidAddMessages(shared_from_this(), {message});
    }
}

// Knows the messages that have a place in the store. One that failed to send is listed in
// m_messages but not here, and gives null, as an unknown identifier does.
std::shared_ptr<KXMessage> KXMessagingConversation::messageWithId(const QString& messageId) const {
    return m_byId.value(messageId);
}

// Asks the store and reports its answer. The conversation itself is not altered here; a
// participant or a conversation that disappears is taken out when the store's event arrives.
void KXMessagingConversation::leaveWithCompletionHandler(KXMessagingCompletion completion) {
    dispatchMain([weak = weak_from_this(), completion = std::move(completion)] {
        auto self = weak.lock();
        auto service = self ? self->service() : nullptr;
        if (!service) {
            completion(KXMakeError(KXErrorNotRegistered));
            return;
        }
        completion(errorFor(server(self.get()).leaveConversation(self->m_conversationId, service->selfAddress())));
    });
}

void KXMessagingConversation::markAllContentAsReadWithCompletionHandler(KXMessagingCompletion completion) {
    dispatchMain([weak = weak_from_this(), completion = std::move(completion)] {
        auto self = weak.lock();
        auto service = self ? self->service() : nullptr;
        if (!service) {
            completion(KXMakeError(KXErrorNotRegistered));
            return;
        }
        const int code = server(self.get()).markAllRead(self->m_conversationId, service->selfAddress());
        // Read notices are a matter of SIP only, and they go out only after the store accepted the
        // change.
        if (auto agent = service->sendsOverSip() ? service->sipAgent() : nullptr; agent && code == 0) {
            // The far end hears that its messages were read, where it asked to.
            const auto held = server(self.get()).conversation(self->m_conversationId);
            for (const QString& address : held ? held->participants : QStringList()) {
                if (address.compare(service->selfAddress(), Qt::CaseInsensitive) != 0) {
                    agent->textMessagesFromAddressRead(address);
                }
            }
        }
        // Reads the marks and the unread count back from the store before the completion runs, so
        // the caller finds them up to date.
        self->refreshState();
        completion(errorFor(code));
    });
}

// --- KXMessagingService ----------------------------------------------------------

KXMessagingService::KXMessagingService(QString selfAddress)
    : m_self(selfAddress.trimmed().toLower()), m_store(std::make_shared<KXSimulatedMessageStore>()) {}

KXMessagingService::KXMessagingService(QString selfAddress, std::weak_ptr<KXCallBackend> sipAgent,
                                       bool messagingAllowed)
    : m_self(selfAddress.trimmed().toLower()), m_sipAgent(std::move(sipAgent)) {
    // SIP carries one-to-one text of the user's own messaging, where the account allows
    // messaging at all; there is no cloud service. No server keeps these conversations,
    // so the user's own file does, across restarts.
    m_sipStore = std::make_shared<KXSipMessageStore>(m_self, messagingAllowed,
                                                     m_self.isEmpty() ? QString() : sipConversationsFile(m_self));
    // Both pointers share one store. m_sipStore stays null in a service built by the other
    // constructor, which is how sipMessageReceived() tells the two apart.
    m_store = m_sipStore;
}

// The address is trimmed and lower-cased first, so different spellings of one account lead to the
// same file.
QString KXMessagingService::sipConversationsFile(const QString& selfAddress) {
    // The address names the file only once escaped: no separator or other path syntax
    // of it reaches the file system.
    const QByteArray name = QUrl::toPercentEncoding(selfAddress.trimmed().toLower(), "@");
    // For example "Ann/Home" becomes "ann%2Fhome.json" in the Messages folder. The name is filled
    // in with a single arg() call, so the percent signs of the escaped text are not taken for
    // further places to fill.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("Messages/%1.json").arg(QString::fromLatin1(name)));
}

KXMessageStore& KXMessagingService::store() const { return *m_store; }

// Hands incoming text to the SIP store. A service without one ignores it.
void KXMessagingService::sipMessageReceived(const QString& fromAddress, const QString& fromDisplayName,
                                            const QString& text) {
    if (m_sipStore) {
        m_sipStore->receivedText(fromAddress, fromDisplayName, text);
    }
}

// The store is shared and may outlive the service, so the listener is taken out of it. A number of
// 0 means start() never registered one.
KXMessagingService::~KXMessagingService() {
    if (m_listener) {
        server(this).removeListener(m_listener);
    }
}

// Begins listening to the store; a second call does nothing. It uses weak_from_this(), so it
// cannot be called from the constructor.
void KXMessagingService::start() {
    if (m_listener) {
        return;
    }
    // The listener holds the service weakly, because the service owns the store and the store
    // keeps the listener: a strong pointer would close a circle and neither would be released. The
    // event is copied and handled on the main queue, so delegates are not called from within a
    // store operation.
    m_listener = server(this).addListener(m_self, [weak = weak_from_this()](const KXMessageStoreEvent& event) {
        dispatchMain([weak, event] {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            // Events about a provider or the service as a whole are dealt with here, one by one,
            // and return. What is left concerns a conversation and goes to serverEvent(), which
            // also updates the unread counts.
            if (event.kind == KXMessageStoreEvent::ProviderAvailabilityChanged) {
                self->reportProvider(event.providerType);
                return;
            }
            if (event.kind == KXMessageStoreEvent::RoutableDomainsChanged) {
                self->reportRoutableDomains(event.providerType);
                return;
            }
            if (event.kind == KXMessageStoreEvent::ProviderFailed) {
                if (auto delegate = self->delegate()) {
                    delegate->messagingServiceProviderDidFailWithError(self, event.providerType,
                                                                       Error(KXErrorDomain, event.errorCode));
                }
                return;
            }
            if (event.kind == KXMessageStoreEvent::ServiceFailed) {
                if (auto delegate = self->delegate()) {
                    delegate->messagingServiceDidFailWithError(self, Error(KXErrorDomain, event.errorCode));
                }
                return;
            }
            if (event.kind == KXMessageStoreEvent::LimitsChanged) {
                if (auto delegate = self->delegate(); delegate && isKnownProviderType(event.providerType)) {
                    delegate->messagingServiceDidChangeMessagingLimits(self, event.providerType);
                }
                return;
            }
            if (event.kind == KXMessageStoreEvent::ParticipantMatchedContactsChanged) {
                if (auto delegate = self->delegate()) {
                    delegate->messagingServiceParticipantMatchedContactsChanged(self);
                }
                return;
            }
            self->serverEvent(event.kind, event.conversationId, event.messageId);
        });
    });
    // Takes the present availability as the baseline. The reports queued below therefore name the
    // providers, but do not announce the service itself as newly available unless that changed in
    // the meantime.
    m_reportedAvailable = serviceAvailable();
    // Once connected, the service says which providers it reaches.
    dispatchMain([weak = weak_from_this()] {
        // Queued rather than done at once, so a delegate set right after start() still hears of
        // the providers.
        if (auto self = weak.lock()) {
            for (int type : {0, 1}) {
                if (self->serviceAvailableForProviderType(type)) {
                    self->reportProvider(type);
                }
            }
        }
    });
}

// Tells the delegate how a provider stands now, judged by asking the store again and not by the
// event. Without a delegate it returns before m_reportedAvailable is updated, so a change of the
// whole service is still announced at the next report that finds one.
void KXMessagingService::reportProvider(int providerType) {
    auto delegate = m_delegate.lock();
    if (!delegate) {
        return;
    }
    const auto self = shared_from_this();
    // The service as a whole comes and goes with its first and its last provider.
    const bool available = serviceAvailable();
    // When a second provider comes while the first is served, the service as a whole stays
    // available and only the provider is reported. When the last one goes, the service is reported
    // as unavailable before the provider is.
    if (available != m_reportedAvailable) {
        m_reportedAvailable = available;
        if (available) {
            delegate->messagingServiceAvailable(self);
        } else {
            delegate->messagingServiceUnavailable(self);
        }
    }
    if (serviceAvailableForProviderType(providerType)) {
        delegate->messagingServiceProviderAvailable(self, providerType);
    } else {
        delegate->messagingServiceProviderUnavailable(self, providerType);
    }
    // What a provider allows follows whether it is served.
    if (auto stillThere = m_delegate.lock()) {
        // The delegate is looked up again for these calls, since one of the callbacks above may
        // have replaced it or taken it away.
        stillThere->messagingServiceDidChangeCapabilities(self);
        stillThere->messagingServiceProviderDidChangeCapabilities(self, providerType);
    }
}

void KXMessagingService::reportRoutableDomains(int providerType) {
    auto delegate = m_delegate.lock();
    if (!delegate || !isKnownProviderType(providerType)) {
        return;
    }
    const auto self = shared_from_this();
    delegate->messagingServiceDidChangeRoutableDomains(self);
    delegate->messagingServiceProviderDidChangeRoutableDomains(self, providerType,
                                                               routableDomainsForProviderType(providerType));
}

bool KXMessagingService::serviceAvailable() const {
    return serviceAvailableForProviderType(kMultimediaMessaging) || serviceAvailableForProviderType(kCloudMessaging);
}

bool KXMessagingService::serviceAvailableForProviderType(int providerType) const {
    // The type is checked first, so the store is not asked about a provider number it was not made
    // for.
    return isKnownProviderType(providerType) && server(this).isProviderAvailable(providerType);
}

// Copies the store's limits into the form the callers use. Rich content is not a limit of the
// store and is reported as allowed for each type.
KXMessagingLimits KXMessagingService::messagingLimitsForProviderType(int providerType) const {
    const auto served = server(this).limits(providerType);
    KXMessagingLimits limits;
    limits.maxTextLength = served.maxTextLength;
    limits.maxConversationSubjectLength = served.maxSubjectLength;
    limits.maxAudioSize = served.maxAudioSize;
    limits.maxVideoSize = served.maxVideoSize;
    limits.maxImageSize = served.maxImageSize;
    limits.maxGenericAttachmentSize = served.maxGenericFileSize;
    limits.isRichContentAllowed = true;
    return limits;
}

std::shared_ptr<KXCapability>
KXMessagingService::retrieveConversationCapabilityForProviderType(int providerType) const {
    return KXCapability::when(serviceAvailableForProviderType(providerType), KXCapabilityDenialReason::NotSignedIn);
}

std::shared_ptr<KXCapability> KXMessagingService::searchConversationCapabilityForProviderType(int providerType) const {
    // Only the messaging server searches its messages.
    return KXCapability::when(providerType == kMultimediaMessaging &&
                                  serviceAvailableForProviderType(kMultimediaMessaging),
                              KXCapabilityDenialReason::NotSupported);
}

std::shared_ptr<KXCapability>
KXMessagingService::validateParticipantAddressesCapabilityForProviderType(int providerType) const {
    return KXCapability::when(serviceAvailableForProviderType(providerType), KXCapabilityDenialReason::NotSignedIn);
}

QStringList KXMessagingService::routableDomainsForProviderType(int providerType) const {
    // A configured list wins, even an empty one. Only where none is configured is the domain
    // derived from the user's address.
    if (const auto configured = server(this).routableDomains(providerType)) {
        return *configured;
    }
    const auto at = m_self.indexOf(QLatin1Char('@'));
    if (providerType != kMultimediaMessaging || at < 0) {
        return {};
    }
    // The part after the first @ is the only domain. For user@domain the sign is at index 4, and
    // the text from index 5 is "domain".
    return {m_self.mid(at + 1)};
}

QString KXMessagingService::selfAddressForProviderType(int) const { return m_self; }

std::shared_ptr<KXCapability> KXMessagingService::updateRefreshModeCapability() const {
    // The messaging server polls; the cloud service pushes its news.
    return KXCapability::when(serviceAvailableForProviderType(kMultimediaMessaging),
                              KXCapabilityDenialReason::NotSignedIn);
}

// The refresh mode is set for the user in the store. Permission is taken from the time of the
// call, and a service that has gone by the time the work runs is reported ahead of a refusal.
void KXMessagingService::setRefreshMode(unsigned refreshMode, KXMessagingCompletion completion) {
    const bool allowed = updateRefreshModeCapability()->allowed();
    dispatchMain([weak = weak_from_this(), refreshMode, allowed, completion = std::move(completion)] {
        auto self = weak.lock();
        std::optional<Error> error;
        if (!self) {
            error = KXMakeError(KXErrorNotRegistered);
        } else if (!allowed) {
            error = KXMakeError(KXErrorCapabilityDenied);
        } else {
            error = errorFor(server(self.get()).setRefreshMode(self->m_self, refreshMode));
        }
        if (completion) {
            completion(error);
        }
    });
}

// Keeps one object per identifier, which delegates, watchers and pointer comparisons depend on. A
// conversation is loaded from the store when first asked for; an identifier the store does not
// know gives null and is not remembered.
std::shared_ptr<KXMessagingConversation> KXMessagingService::conversationWithId(const QString& conversationId) {
    if (auto known = m_conversations.value(conversationId)) {
        return known;
    }
    if (!server(this).conversation(conversationId)) {
        return nullptr;
    }
    // The type 0 lasts only until loadFromServer() puts in the stored one. The object must belong
    // to a shared_ptr before it loads, because its messages are given a weak pointer to it.
    auto conversation = std::make_shared<KXMessagingConversation>(weak_from_this(), conversationId, 0);
    conversation->loadFromServer();
    m_conversations.insert(conversationId, conversation);
    return conversation;
}

// Fills the watcher with the user's conversations and keeps it registered for those that come and
// go later. The service holds it weakly, so the caller has to keep it for as long as it wants
// news.
void KXMessagingService::retrieveActiveConversationsWithWatcher(const std::shared_ptr<KXConversationWatcher>& watcher) {
    if (!watcher) {
        return;
    }
    // A watcher that is passed in again is taken out before it is appended, so it hears each later
    // change once.
    m_watchers.removeIf([&](const auto& weak) { return weak.expired() || weak.lock() == watcher; });
    m_watchers.append(watcher);
    const int failure = server(this).failure(KXMessageStoreOperation::Retrieve);
    dispatchMain([weak = weak_from_this(), watcher, failure] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (failure) {
            watcher->fail(KXMakeError(failure));
            return;
        }
        QList<std::shared_ptr<KXMessagingConversation>> found;
        for (const auto& stored : server(self.get()).conversationsOf(self->m_self)) {
            if (auto conversation = self->conversationWithId(stored.conversationId)) {
                // A conversation may have reached the watcher already, through an event since it
                // was registered or through an earlier retrieval; it is not added twice.
                if (!watcher->snapshot().contains(conversation)) {
                    found.append(conversation);
                }
            }
        }
        // A watcher that had completed before gets the new conversations as a change, and its
        // completion is told again; a fresh one gets them as its first content.
        if (watcher->completed()) {
            watcher->change(KXConversationWatcher::ChangeType::Added, found);
            watcher->completeAgain();
        } else {
            watcher->add(found);
            watcher->complete();
        }
        // The loop above may have loaded conversations for the first time, and only loaded ones
        // enter the unread counts.
        self->reportUnreadCounts();
    });
}

void KXMessagingService::validateAddresses(const QStringList& addresses,
                                           const std::shared_ptr<KXAddressValidationWatcher>& watcher,
                                           int providerType) {
    if (!watcher) {
        return;
    }
    dispatchMain([weak = weak_from_this(), watcher, addresses, providerType] {
        auto self = weak.lock();
        if (!self) {
            watcher->fail(KXMakeError(KXErrorNotRegistered));
            return;
        }
        QStringList valid;
        // A code other than 0 fails the whole check. Otherwise the watcher gets a single result
        // that holds the addresses the store found valid.
        if (int code = server(self.get()).validateAddresses(providerType, addresses, &valid)) {
            watcher->fail(KXMakeError(code));
            return;
        }
        watcher->add({std::make_shared<KXMessagingAddressValidationResult>(valid)});
        watcher->complete();
    });
}

// Finds the conversations in which at least one of the addresses takes part: with participants a
// and b, a search for b and c matches. An empty list matches nothing and completes with no result.
// Unlike the retrieval of all conversations, this one does not register the watcher, so it gets
// one answer and no later changes.
void KXMessagingService::retrieveActiveConversationsForAddresses(
    const QStringList& addresses, const std::shared_ptr<KXConversationWatcher>& watcher) {
    if (!watcher) {
        return;
    }
    const int failure = server(this).failure(KXMessageStoreOperation::Retrieve);
    dispatchMain([weak = weak_from_this(), watcher, addresses, failure] {
        auto self = weak.lock();
        if (!self || failure) {
            watcher->fail(KXMakeError(failure ? failure : int(KXErrorNotRegistered)));
            return;
        }
        QList<std::shared_ptr<KXMessagingConversation>> found;
        for (const auto& stored : server(self.get()).conversationsOf(self->m_self)) {
            const bool withThem = std::any_of(addresses.begin(), addresses.end(), [&](const QString& address) {
                return stored.participants.contains(address.trimmed().toLower());
            });
            if (!withThem) {
                continue;
            }
            if (auto conversation = self->conversationWithId(stored.conversationId)) {
                found.append(conversation);
            }
        }
        watcher->add(found);
        watcher->complete();
    });
}

// Searches by the contact's e-mail and instant messaging addresses together. A null contact leaves
// the list empty, so the watcher completes without conversations instead of failing.
void KXMessagingService::retrieveActiveConversationsForContact(const std::shared_ptr<KXContact>& contact,
                                                               const std::shared_ptr<KXConversationWatcher>& watcher) {
    QStringList addresses;
    if (contact) {
        for (const auto& mail : contact->emailAddresses()) {
            addresses.append(mail.address);
        }
        for (const auto& im : contact->IMAddresses()) {
            addresses.append(im.value);
        }
    }
    addresses.removeAll(QString());
    retrieveActiveConversationsForAddresses(addresses, watcher);
}

// The draft is not entered in m_conversations, so counts and watchers leave it out until
// createOnServer() has registered it. The identifier made here is the one offered to the store at
// that point.
std::shared_ptr<KXMessagingConversation> KXMessagingService::createConversation(int providerType) {
    // A provider that is not available gives a conversation without an identifier.
    const QString conversationId =
        serviceAvailableForProviderType(providerType) ? QUuid::createUuid().toString(QUuid::WithoutBraces) : QString();
    return std::make_shared<KXMessagingConversation>(weak_from_this(), conversationId, providerType);
}

void KXMessagingService::conversationCreated(const std::shared_ptr<KXMessagingConversation>& conversation) {
    m_conversations.insert(conversation->conversationId(), conversation);
}

void KXMessagingService::searchConversationsWithQuery(const KXMessagingQuery& query,
                                                      const std::shared_ptr<KXSearchWatcher>& watcher) {
    if (!watcher) {
        return;
    }
    dispatchMain([weak = weak_from_this(), watcher, query] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        QList<KXStoredSearchHit> hits;
        // The store limits the hits per conversation by the number in the query and returns
        // identifiers only; these are turned into the client's objects below.
        if (int code =
                server(self.get()).search(self->m_self, query.query, query.numberResultsPerConversation, &hits)) {
            watcher->fail(KXMakeError(code));
            return;
        }
        QList<std::shared_ptr<KXMessagingSearchConversation>> found;
        for (const auto& hit : hits) {
            auto conversation = self->conversationWithId(hit.conversationId);
            if (!conversation) {
                continue;
            }
            QList<std::shared_ptr<KXMessage>> messages;
            for (const auto& id : hit.messageIds) {
                // A message the loaded conversation does not hold is left out, while the
                // conversation stays in the result even if none of its messages is found.
                if (auto message = conversation->messageWithId(id)) {
                    messages.append(message);
                }
            }
            found.append(std::make_shared<KXMessagingSearchConversation>(conversation, messages));
        }
        watcher->add(found);
        watcher->complete();
    });
}

// The messages were settled when the search ran; the store is asked only whether retrieving should
// fail. The list is copied into the queued call, so this object may be released before it runs.
void KXMessagingSearchConversation::retrieveSearchMessagesWithWatcher(
    const std::shared_ptr<KXMessageWatcher>& watcher) {
    if (!watcher) {
        return;
    }
    const int failure = server(m_conversation.get()).failure(KXMessageStoreOperation::Retrieve);
    dispatchMain([watcher, messages = m_messages, failure] {
        if (failure) {
            watcher->fail(KXMakeError(failure));
            return;
        }
        watcher->add(messages);
        watcher->complete();
    });
}

// Gathers the identifiers of the messages that may be marked and sends them in one request; if
// none is left the store is not asked. The marks on the objects change only after the store
// accepted the request.
void KXMessagingService::markMessagesAsRead(const QList<std::shared_ptr<KXMessage>>& messages) {
    QStringList ids;
    for (const auto& message : messages) {
        if (message && message->markAsReadCapability()->allowed()) {
            ids.append(message->messageId());
        }
    }
    if (ids.isEmpty()) {
        return;
    }
    if (server(this).markRead(m_self, ids) == 0) {
        for (const auto& message : messages) {
            message->setRead(true);
        }
    }
}

// Only a draft can be removed. A null conversation is refused here as well, so the removal below
// does not reach the lines that use the pointer.
std::shared_ptr<KXCapability>
KXMessagingService::removeConversationCapability(const std::shared_ptr<KXMessagingConversation>& conversation) const {
    return KXCapability::when(conversation && conversation->status() == kConversationDraft,
                              KXCapabilityDenialReason::InvalidState);
}

void KXMessagingService::removeConversation(const std::shared_ptr<KXMessagingConversation>& conversation,
                                            KXMessagingCompletion completion) {
    const bool allowed = removeConversationCapability(conversation)->allowed();
    dispatchMain([weak = weak_from_this(), conversation, allowed, completion = std::move(completion)] {
        auto self = weak.lock();
        int code = allowed ? server(self.get()).failure(KXMessageStoreOperation::RemoveConversation)
                           : int(KXErrorCapabilityDenied);
        if (!self) {
            code = KXErrorNotRegistered;
        } else if (code == 0) {
            // A draft that was never started is not in the map, and then this does nothing.
            self->m_conversations.remove(conversation->conversationId());
            // The retrievals hear that the conversation is gone.
            for (const auto& weakWatcher : self->m_watchers) {
                if (auto watcher = weakWatcher.lock()) {
                    watcher->change(KXConversationWatcher::ChangeType::Removed, {conversation});
                }
            }
        }
        if (completion) {
            completion(errorFor(code));
        }
    });
}

// Counts conversations, not messages: one with 3 unread messages and one with none give 1. Only
// conversations that have been loaded into m_conversations are seen.
int KXMessagingService::numberOfConversationsWithUnreadContentForProviderType(int providerType) const {
    int count = 0;
    for (const auto& conversation : m_conversations) {
        if (conversation->providerType() == providerType && conversation->unreadMessageCount() > 0) {
            ++count;
        }
    }
    return count;
}

int KXMessagingService::numberOfConversationsWithUnreadContent() const {
    return numberOfConversationsWithUnreadContentForProviderType(kMultimediaMessaging) +
           numberOfConversationsWithUnreadContentForProviderType(kCloudMessaging);
}

// Narrower than the count above: a conversation opened after its last unread message arrived still
// counts there, but no longer here.
int KXMessagingService::numberOfConversationsWithUnreadContentSinceLastAccessForProviderType(int providerType) const {
    int count = 0;
    for (const auto& conversation : m_conversations) {
        if (conversation->providerType() == providerType && conversation->hasUnreadMessagesSinceLastAccess()) {
            ++count;
        }
    }
    return count;
}

int KXMessagingService::numberOfConversationsWithUnreadContentSinceLastAccess() const {
    return numberOfConversationsWithUnreadContentSinceLastAccessForProviderType(kMultimediaMessaging) +
           numberOfConversationsWithUnreadContentSinceLastAccessForProviderType(kCloudMessaging);
}

// Works out both counts for each provider and reports those that differ from the last report; the
// totals follow after the providers. Without a delegate nothing is recorded, so the next report
// that finds one still brings the difference.
void KXMessagingService::reportUnreadCounts() {
    auto delegate = m_delegate.lock();
    if (!delegate) {
        return;
    }
    auto self = shared_from_this();
    bool totalChanged = false;
    bool totalSinceAccessChanged = false;
    for (int providerType : {0, 1}) {
        const int unread = numberOfConversationsWithUnreadContentForProviderType(providerType);
        // A provider not reported yet counts as 0, so the first report is silent about providers
        // with nothing unread.
        if (m_reportedUnread.value(providerType, 0) != unread) {
            m_reportedUnread.insert(providerType, unread);
            totalChanged = true;
            delegate->messagingServiceProviderDidChangeNumberOfConversationsWithUnreadContent(self, providerType,
                                                                                              unread);
        }
        const int sinceAccess = numberOfConversationsWithUnreadContentSinceLastAccessForProviderType(providerType);
        if (m_reportedUnreadSinceAccess.value(providerType, 0) != sinceAccess) {
            m_reportedUnreadSinceAccess.insert(providerType, sinceAccess);
            totalSinceAccessChanged = true;
            delegate->messagingServiceProviderDidChangeNumberOfConversationsWithUnreadContentSinceLastAccess(
                self, providerType, sinceAccess);
        }
    }
    if (totalChanged) {
        delegate->messagingServiceDidChangeNumberOfConversationsWithUnreadContent(
            self, numberOfConversationsWithUnreadContent());
    }
    if (totalSinceAccessChanged) {
        delegate->messagingServiceDidChangeNumberOfConversationsWithUnreadContentSinceLastAccess(
            self, numberOfConversationsWithUnreadContentSinceLastAccess());
    }
}

// The counts are compared after the event has been handled, since the event is what loads, changes
// or removes the conversations they are taken from.
void KXMessagingService::serverEvent(int kind, const QString& conversationId, const QString& messageId) {
    handleServerEvent(kind, conversationId, messageId);
    reportUnreadCounts();
}

// An added conversation or message loads the conversation if it is not held yet. A change of a
// conversation or of those typing concerns only the ones already held, because others are read
// fresh from the store when they are first asked for.
void KXMessagingService::handleServerEvent(int kind, const QString& conversationId, const QString& messageId) {
    switch (kind) {
    case KXMessageStoreEvent::ConversationAdded: {
        const bool known = m_conversations.contains(conversationId);
        auto conversation = conversationWithId(conversationId);
        if (!conversation) {
            return;
        }
        for (const auto& weak : m_watchers) {
            auto watcher = weak.lock();
            // A retrieval that ran shortly before may have put the conversation in the watcher
            // already, so its content is checked first.
            if (watcher && !watcher->snapshot().contains(conversation)) {
                watcher->change(KXConversationWatcher::ChangeType::Added, {conversation});
            }
        }
        Q_UNUSED(known);
        break;
    }
    case KXMessageStoreEvent::MessageAdded:
        if (auto conversation = conversationWithId(conversationId)) {
            // If the conversation was loaded just now, the message came with it, and the call
            // returns without a second announcement.
            conversation->serverAddedMessage(messageId);
        }
        break;
    case KXMessageStoreEvent::ConversationChanged:
        if (auto conversation = m_conversations.value(conversationId)) {
            conversation->serverChangedConversation();
        }
        break;
    case KXMessageStoreEvent::ComposingChanged:
        if (auto conversation = m_conversations.value(conversationId)) {
            conversation->serverChangedComposing();
        }
        break;
    case KXMessageStoreEvent::ConversationRemoved:
        // Taken out of the map before the watchers are told, so a callback that asks for the
        // counts no longer finds it. The local pointer keeps the object alive during the calls. A
        // conversation that was never loaded was never shown to a watcher by this service and is
        // passed over.
        if (auto conversation = m_conversations.take(conversationId)) {
            for (const auto& weak : m_watchers) {
                if (auto watcher = weak.lock()) {
                    watcher->change(KXConversationWatcher::ChangeType::Removed, {conversation});
                }
            }
        }
        break;
    default:
        break;
    }
}
