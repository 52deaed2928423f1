#include "VQX3MessagingConversation.h"

#include "Platform/Foundation/SharedInstances.h"

#include "VQX3MessagingTypeConverter.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"

#include <algorithm>
#include <iterator>

namespace {
std::function<void(const QUrl&)>& urlOpener() {
    static SharedSlot<std::function<void(const QUrl&)>> opener;
    return *opener;
}

bool newerFirst(const std::shared_ptr<KXMessage>& a, const std::shared_ptr<KXMessage>& b) {
    return a->receivedDate() > b->receivedDate();
}
} // namespace

VQX3MessagingConversation::VQX3MessagingConversation(std::shared_ptr<KXMessagingConversation> conversation)
    : m_conversation(std::move(conversation)) {}

VQX3MessagingConversation::~VQX3MessagingConversation() = default;

std::shared_ptr<VQX3MessagingConversation>
VQX3MessagingConversation::create(const std::shared_ptr<KXMessagingConversation>& conversation,
                                  const std::weak_ptr<VQX3MessagingConversationContentDelegate>& contentDelegate) {
    if (!conversation) {
        return nullptr;
    }
    auto result = std::make_shared<VQX3MessagingConversation>(conversation);
    result->m_contentDelegate = contentDelegate;
    result->setUp();
    return result;
}

std::shared_ptr<VQX3MessagingConversation>
VQX3MessagingConversation::createForSearch(const std::shared_ptr<KXMessagingSearchConversation>& searchConversation) {
    if (!searchConversation) {
        return nullptr;
    }
    auto result = std::make_shared<VQX3MessagingConversation>(searchConversation->conversation());
    result->m_searchConversation = searchConversation;
    result->m_searchActive = true;
    QList<std::shared_ptr<KXMessage>> found = searchConversation->messages();
    for (const auto& message : found) {
        if (message && !result->m_searchedMessages.contains(message)) {
            result->m_searchedMessages.append(message);
        }
    }
    result->addMessagesFromArray(found, false);
    result->prepareParticipantsArray();
    result->updateConversationName();
    return result;
}

void VQX3MessagingConversation::setUp() {
    m_conversation->setDelegate(weak_from_this());
    startRetrieval(m_conversation->messages());
    updateConversationTypeImage();
    prepareParticipantsArray();
    updateConversationName();
    observeNotifications();
}

void VQX3MessagingConversation::startRetrieval(std::shared_ptr<KXMessageRetrieval> retrieval) {
    m_dataRetrieval = std::move(retrieval);
    m_dataRetrieval->addDelegate(weak_from_this());
    m_dataRetrieval->dataSet()->addDelegate(weak_from_this());
}

unsigned VQX3MessagingConversation::providerType() const {
    return m_conversation ? VQX3MessagingTypeConverter::defaultConverter().providerTypeForKXMessagingProviderType(
                                unsigned(m_conversation->providerType()))
                          : 0;
}

bool VQX3MessagingConversation::isDraft() const {
    const auto status = m_conversation ? m_conversation->status() : KXMessagingConversationStatus::Draft;
    return status >= KXMessagingConversationStatus::Draft && status < KXMessagingConversationStatus::FirstActive;
}

bool VQX3MessagingConversation::canLeave() const {
    if (m_conversation && m_conversation->leaveCapability()->allowed()) {
        return true;
    }
    return canLeaveDraft() && isDraft();
}

QStringList VQX3MessagingConversation::participantAddresses() const {
    QStringList result;
    if (m_conversation) {
        for (const auto& participant : m_conversation->participants()) {
            result.append(participant->address());
        }
    }
    return result;
}

QStringList VQX3MessagingConversation::remoteParticipantAddresses() const {
    QStringList result;
    if (m_conversation) {
        auto participants = m_conversation->participants();
        if (participants.isEmpty()) {
            participants = m_conversation->allParticipants();
        }
        for (const auto& participant : participants) {
            if (!participant->isLocalUser()) {
                result.append(participant->address());
            }
        }
    }
    return result;
}

bool VQX3MessagingConversation::isActiveParticipantForAddress(const QString& address) const {
    return participantAddresses().contains(address.trimmed(), Qt::CaseInsensitive);
}

QString VQX3MessagingConversation::unreadBadgeDescription() const {
    const int count = unreadMessageCount();
    return count >= 100 ? VQX3LocalizedString("VQX3BadgeNumberOver", "99+") : QString::number(count);
}

QString VQX3MessagingConversation::lastMessageString() const {
    if (!m_lastMessageString.isEmpty()) {
        return m_lastMessageString;
    }
    return m_conversation ? m_conversation->previewText() : QString();
}

void VQX3MessagingConversation::setMessageSentCallbackURL(const QUrl& url) {
    const auto scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
        !url.host().isEmpty()) {
        m_callbackURL = url;
    } else {
        if (!url.isEmpty()) {
            VQX3Log::warn(QStringLiteral("[%@] Callback address refused: only http and https are opened"), ClassName);
        }
        m_callbackURL = QUrl();
    }
}

void VQX3MessagingConversation::setURLOpener(std::function<void(const QUrl&)> opener) {
    urlOpener() = std::move(opener);
}

// --- Messages -------------------------------------------------------------------

std::vector<std::shared_ptr<KXMessage>> VQX3MessagingConversation::messages() const {
    std::vector<std::shared_ptr<KXMessage>> rows;
    rows.reserve(m_messages.size());
    std::shared_ptr<KXMessage> pending;
    appendRows(rows, 0, pending);
    return rows;
}

void VQX3MessagingConversation::appendRows(std::vector<std::shared_ptr<KXMessage>>& rows, size_t from,
                                           std::shared_ptr<KXMessage>& pending) const {
    for (size_t i = from; i < m_messages.size(); ++i) {
        const auto& message = m_messages[i];
        if (messageIsAnimoji(message->body())) {
            // An animated emoji stands alone: the run it interrupts shows its pending
            // message as a row of its own.
            if (pending) {
                rows.push_back(pending);
                pending.reset();
            }
            rows.push_back(message);
            continue;
        }
        if (message->isCoalesced() && i + 1 == m_messages.size()) {
            rows.push_back(message);
        }
        switch (message->type()) {
        case KXMessageType::Hidden:
            break;
        case KXMessageType::SubjectChanged:
            if (!message->subject().isEmpty()) {
                rows.push_back(message);
            }
            break;
        default:
            if (message->isCoalesced()) {
                pending = message;
            } else {
                rows.push_back(message);
                pending.reset();
            }
        }
    }
}

void VQX3MessagingConversation::fetchMessagesEarlierThanLastMessage() {
    if (!m_conversation || m_searchActive) {
        return;
    }
    if (m_messages.empty()) {
        if (m_startLoadingSearchMessages) {
            VQX3Log::debug(QStringLiteral("[%@] Loading is already started. Skipping fetch."), ClassName);
            return;
        }
        VQX3Log::debug(QStringLiteral("[%@] No message loaded. Initiating initial message loading"), ClassName);
        if (auto delegate = view()) {
            delegate->didStartLoadingMessagesBefore();
        }
        if (m_dataRetrieval) {
            m_dataRetrieval->dataSet()->removeDelegate(shared_from_this());
        }
        startRetrieval(m_conversation->messages());
        return;
    }
    messagesBeforeMessage(m_messages.back(), PageSize);
}

void VQX3MessagingConversation::messagesBeforeMessage(const std::shared_ptr<KXMessage>& anchor, int count) {
    if (!anchor || !m_conversation) {
        return;
    }
    if (m_messagesBeforeRequests.contains(anchor->messageId())) {
        return;
    }
    m_messagesBeforeRequests.insert(anchor->messageId());
    if (auto delegate = view()) {
        delegate->didStartLoadingMessagesBefore();
    }
    auto retrieval = m_conversation->messagesBeforeMessage(anchor, count);
    retrieval->addDelegate(weak_from_this());
    m_pages.push_back(std::move(retrieval));
}

void VQX3MessagingConversation::fetchMessagesLaterThanMessage(const std::shared_ptr<KXMessage>& anchor, int count) {
    if (!anchor || !m_conversation || m_searchActive) {
        return;
    }
    if (m_messagesAfterRequests.contains(anchor->messageId())) {
        return;
    }
    m_messagesAfterRequests.insert(anchor->messageId());
    if (auto delegate = view()) {
        delegate->didStartLoadingMessagesAfter();
    }
    auto retrieval = m_conversation->messagesAfterMessage(anchor, count);
    retrieval->addDelegate(weak_from_this());
    m_laterPages.push_back(std::move(retrieval));
}

void VQX3MessagingConversation::addMessagesFromArray(const QList<std::shared_ptr<KXMessage>>& messages,
                                                     bool historicalMessages) {
    // Only what is new is sorted; the merge keeps the list sorted in one pass.
    std::vector<std::shared_ptr<KXMessage>> fresh;
    fresh.reserve(messages.size());
    for (const auto& message : messages) {
        if (message && !m_messageIds.contains(message->messageId())) {
            m_messageIds.insert(message->messageId());
            fresh.push_back(message);
        }
    }
    if (fresh.empty()) {
        return;
    }
    std::stable_sort(fresh.begin(), fresh.end(), newerFirst);
    if (historicalMessages && (m_messages.empty() || !newerFirst(fresh.front(), m_messages.back()))) {
        m_messages.insert(m_messages.end(), fresh.begin(), fresh.end());
        return;
    }
    if (!historicalMessages && (m_messages.empty() || !newerFirst(m_messages.front(), fresh.back()))) {
        m_messages.insert(m_messages.begin(), fresh.begin(), fresh.end());
        return;
    }
    std::vector<std::shared_ptr<KXMessage>> merged;
    merged.reserve(m_messages.size() + fresh.size());
    std::merge(std::make_move_iterator(m_messages.begin()), std::make_move_iterator(m_messages.end()),
               std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()), std::back_inserter(merged),
               newerFirst);
    m_messages = std::move(merged);
}

void VQX3MessagingConversation::dataRetrievalDidComplete(const std::shared_ptr<KXMessageRetrieval>& retrieval) {
    if (searchWindowRetrievalDidFinish(retrieval, std::nullopt)) {
        return;
    }
    const bool page = std::erase(m_pages, retrieval) > 0;
    std::erase(m_laterPages, retrieval);
    const auto values = retrieval->dataSet()->array();
    addMessagesFromArray(values, page);
    if (retrieval == m_dataRetrieval) {
        m_downloaded = true;
    }
    if ((page || retrieval == m_dataRetrieval) && values.size() < PageSize) {
        m_historicalMessagesDownloaded = true;
    }
    updateLastMessage();
    auto self = shared_from_this();
    if (auto delegate = view()) {
        delegate->didFinishedLoadingMessagesWithDataRetrievalRequestedId(retrieval->serviceRequestId());
        delegate->didUpdateMessages(self);
    }
    if (auto content = manager()) {
        content->didFinishedLoadingMessagesForConversation(self);
        content->didUpdateContent();
    }
}

void VQX3MessagingConversation::dataRetrievalDidFailWithError(const std::shared_ptr<KXMessageRetrieval>& retrieval,
                                                              const Error& error) {
    VQX3Log::error(QStringLiteral("[%@] dataRetrievalDidFailWithError: error: %@"), ClassName, error.description());
    if (searchWindowRetrievalDidFinish(retrieval, error)) {
        return;
    }
    std::erase(m_pages, retrieval);
    std::erase(m_laterPages, retrieval);
    // Every anchor may be paged from again.
    m_messagesBeforeRequests.clear();
    m_messagesAfterRequests.clear();
}

void VQX3MessagingConversation::dataSetDidChange(const std::shared_ptr<KXMessageDataSet>& dataSet,
                                                 KXDataSetChangeType changeType, const QList<int>& indexes) {
    if (changeType == KXDataSetChangeType::Deleted) {
        VQX3Log::debug(QStringLiteral("[%@] Delete event is currently not supported"), ClassName);
        return;
    }
    VQX3Log::debug(QStringLiteral("[%@] Change type: %d"), ClassName, int(changeType));
    if (const auto newest = dataSet->objectAtIndex(0)) {
        VQX3Log::debug(QStringLiteral("[%@] Message %p is from me: %d receiveDate: %@"), ClassName,
                       static_cast<const void*>(newest.get()), int(newest->isFromMe()), newest->receivedDate());
    }
    QList<std::shared_ptr<KXMessage>> batch;
    for (int index : indexes) {
        auto message = dataSet->objectAtIndex(index);
        if (!message) {
            continue;
        }
        if (changeType == KXDataSetChangeType::Added && message->type() != KXMessageType::Hidden) {
            batch.append(message);
        }
        if (!message->isFromMe()) {
            m_hasNewUnreadedMessage = true;
        }
    }
    auto self = shared_from_this();
    if (!batch.isEmpty()) {
        const auto first = batch.first();
        if (first->status() == KXMessageStatus::Completed) {
            if (auto content = manager()) {
                content->didUpdateLastReceivedMessageDate(first->receivedDate());
            }
        }
        bool historical = false;
        if (!(batch.size() == 1 &&
              (first->status() == KXMessageStatus::Draft || first->status() == KXMessageStatus::Sending)) &&
            !m_messages.empty()) {
            historical = m_messages.front()->receivedDate() > first->receivedDate();
        }
        addMessagesFromArray(batch, historical);
        if (isProviderType(VQX3MessagingProviderType::Qib) && !historical && !first->isFromMe()) {
            m_hasNewUnreadedMessage = true;
            if (auto content = manager()) {
                content->didReciveNewMessage(first, self);
            }
        }
    }
    // Those told of added messages read the last message text as it now stands.
    if (changeType == KXDataSetChangeType::Added) {
        updateLastMessage();
    }
    if (auto delegate = view()) {
        delegate->didUpdateMessages(self);
        delegate->didChangeUnreadMessageCount();
    }
    if (auto content = manager()) {
        content->didUpdateContent();
    }
    NotificationCenter::defaultCenter().post(DidAddMessagesNotification, QVariant::fromValue(static_cast<void*>(this)));
}

void VQX3MessagingConversation::messagingConversationDidAddMessages(const std::shared_ptr<KXMessagingConversation>&,
                                                                    const QList<std::shared_ptr<KXMessage>>& added) {
    // The cloud service reports its new messages here; the messaging server through
    // the data set.
    if (!isProviderType(VQX3MessagingProviderType::Qib) && !added.isEmpty() && !added.last()->isFromMe()) {
        const auto message = added.last();
        m_hasNewUnreadedMessage = true;
        if (auto content = manager()) {
            content->didUpdateLastReceivedMessageDate(message->receivedDate());
            content->didReciveNewMessage(message, shared_from_this());
        }
        if (!m_lastPrukMessageDate.isValid() || m_lastPrukMessageDate < message->receivedDate()) {
            if (auto delegate = view()) {
                delegate->didReceiveNewPrukMessage();
            }
            m_lastPrukMessageDate = message->receivedDate();
        }
    }
    updateLastMessage();
}

// --- The draft ------------------------------------------------------------------

std::shared_ptr<KXMessage> VQX3MessagingConversation::messageToSend() {
    const bool canCreate = m_conversation && m_conversation->createMessageCapability()->allowed();
    if (canCreate && (!m_messageToSend || m_messageToSend->status() != KXMessageStatus::Draft)) {
        m_messageToSend = m_conversation->createMessage();
        m_attachment.reset();
        m_thumbnail.reset();
        return m_messageToSend;
    }
    if (!canCreate || !m_messageToSend) {
        VQX3Log::warn(QStringLiteral("[%@] Cant create message: %@. Create capability: %hhd; status: %li"), ClassName,
                      m_messageToSend ? m_messageToSend->messageId() : QStringLiteral("(null)"), canCreate,
                      m_messageToSend ? long(m_messageToSend->status()) : 0L);
    }
    return m_messageToSend;
}

void VQX3MessagingConversation::setMessageBody(const QString& body) {
    auto draft = messageToSend();
    if (draft && draft->updateBodyCapability()->allowed()) {
        m_lastBodyToSet.clear();
        draft->setBodyAndReportTyping(body, [](const std::optional<Error>& error) {
            if (error) {
                VQX3Log::warn(QStringLiteral("[%@] set body and report typing error %@"), ClassName,
                              error->description());
            }
        });
    } else {
        m_lastBodyToSet = body;
    }
}

bool VQX3MessagingConversation::reloadLastMessageBodyOnCompletion(KXMessagingCompletion completion) {
    auto draft = messageToSend();
    const QString kept = m_lastBodyToSet;
    m_lastBodyToSet.clear();
    if (draft && draft->updateBodyCapability()->allowed() && !kept.isEmpty()) {
        draft->setBodyAndReportTyping(kept, std::move(completion));
        return true;
    }
    return false;
}

void VQX3MessagingConversation::sendMessage() {
    auto draft = messageToSend();
    const bool canSend = draft && draft->sendCapability()->allowed();
    const bool hasAttachment = draft && !draft->attachmentNames().isEmpty();
    const bool hasBody = draft && !draft->body().isEmpty();
    if (canSend && !hasAttachment && !hasBody && !m_lastBodyToSet.isEmpty()) {
        VQX3Log::info(QStringLiteral("[%@] Trying to resend last message set"), ClassName);
        const bool reloading =
            reloadLastMessageBodyOnCompletion([weak = weak_from_this()](const std::optional<Error>& error) {
                auto self = weak.lock();
                if (!self) {
                    return;
                }
                if (error) {
                    // The kept text could not be applied: say so, send nothing.
                    if (auto delegate = self->view()) {
                        delegate->didNotSendMessage();
                    }
                    return;
                }
                self->sendMessage();
            });
        if (!reloading) {
            if (auto delegate = view()) {
                delegate->didNotSendMessage();
            }
        }
        return;
    }
    if (canSend && (hasAttachment || hasBody)) {
        m_sending = true;
        if (auto delegate = view()) {
            delegate->didSendMessage();
        }
        VQX3Log::debug(QStringLiteral("[%@] Will send message with ID: %@. { Called from: %@ }"), ClassName,
                       draft->messageId(), conversationId());
        draft->sendWithCompletionHandler([weak = weak_from_this(), draft](const std::optional<Error>& error) {
            if (auto self = weak.lock()) {
                self->finishSend(draft, error);
            }
        });
        return;
    }
    if (auto delegate = view()) {
        delegate->didNotSendMessage();
    }
    VQX3Log::warn(
        QStringLiteral("[%@] Message cannot be send - send capability: %hhd hasAttachment: %hhd bodyLength: %ld"),
        ClassName, canSend, hasAttachment, long(draft ? draft->body().size() : 0));
}

void VQX3MessagingConversation::finishSend(const std::shared_ptr<KXMessage>& sent, const std::optional<Error>& error) {
    VQX3Log::debug(QStringLiteral("[%@] Did send message with ID: %@ error: %@. { Called from: %@ }"), ClassName,
                   sent->messageId(), error ? error->description() : QStringLiteral("(null)"), conversationId());
    // The message just sent decides the outcome: an error or a failed status is a
    // failure, whatever the next draft says.
    const bool succeeded = !error && sent->status() == KXMessageStatus::Completed;
    if (succeeded) {
        if (auto content = manager()) {
            content->didUpdateLastReceivedMessageDate(sent->receivedDate());
        }
        if (auto delegate = view()) {
            delegate->didUpdateMessages(shared_from_this());
        }
        if (m_callbackURL.isValid()) {
            const auto url = m_callbackURL;
            m_callbackURL = QUrl();
            if (urlOpener()) {
                urlOpener()(url);
            }
        }
    }
    m_sending = false;
    if (auto delegate = view()) {
        delegate->didFinishSendingMessage();
    }
    if (auto content = manager()) {
        content->didUpdateContent();
    }
}

void VQX3MessagingConversation::removeMessage() {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), ClassName, QStringLiteral("removeMessage"));
    m_lastBodyToSet.clear();
    auto draft = m_messageToSend;
    if (!m_conversation || !draft || draft->status() != KXMessageStatus::Draft || m_sending ||
        !draft->removeCapability()->allowed()) {
        return;
    }
    m_conversation->removeMessage(draft, [weak = weak_from_this(), draft](const std::optional<Error>& error) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (error) {
            VQX3Log::error(QStringLiteral("[%@] remove message error %@"), ClassName, error->description());
            return;
        }
        if (self->m_messageToSend == draft) {
            self->m_messageToSend.reset();
            self->m_attachment.reset();
            self->m_thumbnail.reset();
        }
    });
}

void VQX3MessagingConversation::retrySendMessage(const std::shared_ptr<KXMessage>& message) {
    if (!message || !message->sendCapability()->allowed()) {
        return;
    }
    message->sendWithCompletionHandler([weak = weak_from_this(), message](const std::optional<Error>& error) {
        if (error) {
            VQX3Log::error(QStringLiteral("[%@] Retry send message: ERROR: %@"), ClassName, error->description());
            return;
        }
        VQX3Log::debug(QStringLiteral("[%@] Retry send message: SUCCESS"), ClassName);
        if (auto self = weak.lock()) {
            if (auto delegate = self->view()) {
                delegate->didUpdateMessages(self);
            }
        }
    });
}

// --- Actions --------------------------------------------------------------------

void VQX3MessagingConversation::leaveConversationWithCompletion(
    std::function<void(const std::optional<Error>&)> completion) {
    if (!m_conversation) {
        return;
    }
    if (isDraft()) {
        // A draft the server does not hold is given up here.
        if (!isProviderType(VQX3MessagingProviderType::Cloud)) {
            if (auto content = manager()) {
                // The caller hears whether the removal really happened.
                content->removeEmptyConversation(m_conversation, std::move(completion));
            }
        }
        return;
    }
    m_conversation->leaveWithCompletionHandler(std::move(completion));
}
