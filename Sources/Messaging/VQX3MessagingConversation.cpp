/*
 * Wraps one messaging-service conversation and keeps the list of its messages, newest first, that
 * the rest of the program shows. Retrievals, a followed data set and a search watcher deliver
 * messages through delegate callbacks, and these feed addMessagesFromArray, which drops known ids
 * and keeps the date order. Paging records how many messages were asked for, starts a retrieval,
 * and on completion cuts the matching page out of the retrieval's data set. After a change the
 * view delegate and the manager are told, so the stored list, name and last message have to be up
 * to date before those calls.
 */
#include "VQX3MessagingConversation.h"

#include "VQX3MessagingTypeConverter.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"

#include <algorithm>
#include <limits>
#include <iterator>

namespace {
void conversationLogCalled(const char* method) {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), VQX3MessagingConversation::ClassName,
                   QString::fromLatin1(method));
}

// Orders strictly by received date, so two messages with equal dates count as neither before the
// other. The stable sort and the merge that use it therefore leave such messages in the order they
// came in.
bool newerFirst(const std::shared_ptr<KXMessage>& a, const std::shared_ptr<KXMessage>& b) {
    return a->receivedDate() > b->receivedDate();
}
} // namespace

VQX3MessagingConversation::VQX3MessagingConversation(std::shared_ptr<KXMessagingConversation> conversation)
    : m_conversation(std::move(conversation)) {}

// Only a conversation made by createForSearch has a watcher to cancel.
VQX3MessagingConversation::~VQX3MessagingConversation() {
    if (m_searchConversationWatcher) {
        m_searchConversationWatcher->cancel();
    }
}

// Returns null for a null conversation. Construction and set-up are separate steps because setUp
// hands out weak_from_this(), which is still empty inside a constructor: it works only once the
// shared pointer owns the object.
std::shared_ptr<VQX3MessagingConversation>
VQX3MessagingConversation::create(const std::shared_ptr<KXMessagingConversation>& conversation,
                                  const std::weak_ptr<VQX3MessagingConversationContentDelegate>& contentDelegate,
                                  std::weak_ptr<VQX3ContactsManager> contacts) {
    if (!conversation) {
        return nullptr;
    }
    auto result = std::make_shared<VQX3MessagingConversation>(conversation);
    result->m_contentDelegate = contentDelegate;
    result->m_contacts = std::move(contacts);
    result->setUp();
    return result;
}

// Skips setUp on purpose of its different source: no retrieval of the ordinary messages is started
// here, and the list is filled from the watcher instead. The participants and the name still have
// to be prepared, since setUp would otherwise do that.
std::shared_ptr<VQX3MessagingConversation>
VQX3MessagingConversation::createForSearch(const std::shared_ptr<KXMessagingSearchConversation>& searchConversation,
                                           std::function<void()> gathered,
                                           std::weak_ptr<VQX3ContactsManager> contacts) {
    if (!searchConversation) {
        return nullptr;
    }
    auto result = std::make_shared<VQX3MessagingConversation>(searchConversation->conversation());
    result->m_contacts = std::move(contacts);
    result->m_searchConversation = searchConversation;
    result->m_searchActive = true;
    result->m_startLoadingSearchMessages = false;
    result->m_searchMessagesGathered = std::move(gathered);
    result->prepareParticipantsArray();
    result->updateConversationName();
    // The found messages come through a watcher of the search conversation.
    result->m_searchConversationWatcher = std::make_shared<KXMessageWatcher>();
    searchConversation->retrieveSearchMessagesWithWatcher(result->m_searchConversationWatcher);
    result->m_searchConversationWatcher->addDelegate(result->weak_from_this());
    return result;
}

// The snapshot may hold messages already seen in an earlier call, so m_searchedMessages remembers
// them and only the rest are added. The gathered callback runs on each accepted completion, even
// when nothing new was found, so a caller waiting for the search hears of an empty result too.
void VQX3MessagingConversation::dataRetrievalWatcherDidComplete(const std::shared_ptr<KXMessageWatcher>& watcher) {
    if (!watcher || watcher != m_searchConversationWatcher) {
        return;
    }
    QList<std::shared_ptr<KXMessage>> added;
    for (const auto& message : watcher->snapshot()) {
        if (message && !m_searchedMessages.contains(message)) {
            m_searchedMessages.append(message);
            added.append(message);
        }
    }
    // Until a found message is selected, the list shows what was found.
    addMessagesFromArray(added, false);
    if (m_searchMessagesGathered) {
        m_searchMessagesGathered();
    }
}

// True when a page before the oldest message was asked for, has completed, and brought nothing
// older. Had it brought something, back() would now be another message whose id is not among the
// requests. m_historicalMessagesDownloaded is set while an older page is still loading, which is
// why it must be false here. An empty list never counts as complete.
bool VQX3MessagingConversation::hasDownloadedWholeHistory() const {
    return !m_messages.empty() && !m_historicalMessagesDownloaded && m_numberMessagesBefore == 0 &&
           m_messagesBeforeRequests.contains(m_messages.back()->messageId());
}

void VQX3MessagingConversation::setUp() {
    m_conversation->setDelegate(weak_from_this());
    startRetrieval(m_conversation->messages());
    updateConversationTypeImage();
    prepareParticipantsArray();
    updateConversationName();
    observeNotifications();
}

// Replaces the current retrieval. Callbacks of an earlier one can still arrive, so the completion
// and failure handlers compare their argument with m_dataRetrieval before they touch state that
// belongs to the current one.
void VQX3MessagingConversation::startRetrieval(std::shared_ptr<KXMessageRetrieval> retrieval) {
    m_dataRetrieval = std::move(retrieval);
    m_dataRetrieval->addDelegate(weak_from_this());
}

// Leaves the old data set before joining the new one; otherwise both could report the same message
// and the change would be handled twice. Passing the set already followed does nothing, so
// repeated completions do not register this object again. A null set just ends the following.
void VQX3MessagingConversation::followDataSet(const std::shared_ptr<KXMessageDataSet>& dataSet) {
    // One data set tells the conversation of later messages: the current retrieval's.
    if (m_followedDataSet == dataSet) {
        return;
    }
    if (m_followedDataSet) {
        m_followedDataSet->removeDelegate(shared_from_this());
    }
    m_followedDataSet = dataSet;
    if (dataSet) {
        dataSet->addDelegate(weak_from_this());
    }
}

unsigned VQX3MessagingConversation::providerType() const {
    return m_conversation ? VQX3MessagingTypeConverter::defaultConverter().providerTypeForKXMessagingProviderType(
                                unsigned(m_conversation->providerType()))
                          : 0;
}

// A missing conversation counts as a draft. The range is half open: Draft itself is included,
// FirstActive is not.
bool VQX3MessagingConversation::isDraft() const {
    const auto status = m_conversation ? m_conversation->status() : KXMessagingConversationStatus::Draft;
    return status >= KXMessagingConversationStatus::Draft && status < KXMessagingConversationStatus::FirstActive;
}

// The service's own capability decides first. Without it only a draft can be left, and only if
// canLeaveDraft() agrees; that path also serves a missing conversation, which isDraft() reports as
// a draft.
bool VQX3MessagingConversation::canLeave() const {
    if (m_conversation && m_conversation->leaveCapability()->allowed()) {
        return true;
    }
    return canLeaveDraft() && isDraft();
}

// The count is shown as it is up to 99; from 100 on the badge reads "99+".
QString VQX3MessagingConversation::unreadBadgeDescription() const {
    const int count = unreadMessageCount();
    return count >= 100 ? VQX3LocalizedString("VQX3BadgeNumberOver", "99+") : QString::number(count);
}

// The stored text wins, and the service's preview is used only while that text is empty.
QString VQX3MessagingConversation::lastMessageString() const {
    if (!m_lastMessageString.isEmpty()) {
        return m_lastMessageString;
    }
    return m_conversation ? m_conversation->previewText() : QString();
}

// --- Messages -------------------------------------------------------------------

std::vector<std::shared_ptr<KXMessage>> VQX3MessagingConversation::messages() const {
    // Builds the rows afresh from the whole list. What is left in pending at the end is dropped,
    // because appendRows has already given a row to a coalesced message that ends the list.
    std::vector<std::shared_ptr<KXMessage>> rows;
    rows.reserve(m_messages.size());
    std::shared_ptr<KXMessage> pending;
    appendRows(rows, 0, pending);
    return rows;
}

// Turns messages from index from onwards into rows, folding runs of coalesced messages. Each
// coalesced message replaces the pending one, and an ordinary message that follows absorbs the
// run: C1, C2, N gives the single row N. If an animated emoji A follows instead, C1, C2, A gives
// C2 and A. pending belongs to the caller, so an unfinished run is still known after the call.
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
        // A run that reaches the end of the list has no later message to absorb it, so its last
        // message gets a row here. With C1, C2 as the whole list, the only row is C2.
        if (message->isCoalesced() && i + 1 == m_messages.size()) {
            rows.push_back(message);
        }
        switch (message->type()) {
        // A hidden message leaves pending untouched, so it does not break a run.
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

// The list is newest first, so the message paged from, back(), is the oldest one loaded. With no
// message there is no anchor, and the conversation's initial retrieval is started again, unless a
// search window is already loading.
void VQX3MessagingConversation::fetchMessagesEarlierThanLastMessage() {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@. { Called from: %@ }"), ClassName,
                   QStringLiteral("fetchMessagesEarlierThanLastMessage"), conversationId());
    if (!m_conversation) {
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
        startRetrieval(m_conversation->messages());
        return;
    }
    messagesBeforeMessage(m_messages.back(), PageSize);
}

// The count picks the mode. A search window is loaded each time it is asked for, while an ordinary
// page is loaded once per anchor, so that repeated scrolling to the same end does not start the
// same retrieval again. Any other count starts no retrieval and only updates the list from what
// the current data set already knows.
void VQX3MessagingConversation::messagesBeforeMessage(const std::shared_ptr<KXMessage>& anchor, int count) {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@. { Called from: %@ }"), ClassName,
                   QStringLiteral("messagesBeforeMessage:count:"), conversationId());
    if (!anchor || !m_conversation) {
        return;
    }
    if (count == SearchWindowSize) {
        startLoadingMessagesBeforeMessage(anchor, count);
    } else if (count == PageSize) {
        // Each anchor is paged from once (until a retrieval fails).
        if (!m_messagesBeforeRequests.contains(anchor->messageId())) {
            m_messagesBeforeRequests.insert(anchor->messageId());
            startLoadingMessagesBeforeMessage(anchor, count);
        }
    } else {
        // No retrieval stands behind this call, so the largest 64-bit value is passed in place of
        // a request id.
        setProperMessagesWithRequstedId(std::numeric_limits<qint64>::max());
    }
}

// Mirrors messagesBeforeMessage towards newer messages, with its own set of used anchors: one
// message can serve once as an anchor in each direction.
void VQX3MessagingConversation::fetchMessagesLaterThanMessage(const std::shared_ptr<KXMessage>& anchor, int count) {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@. { Called from: %@ }"), ClassName,
                   QStringLiteral("fetchMessagesLaterThanMessage:count:"), conversationId());
    if (!anchor || !m_conversation) {
        return;
    }
    if (count == SearchWindowSize) {
        startLoadingMessagesAfterMessage(anchor, count);
    } else if (count == PageSize) {
        if (!m_messagesAfterRequests.contains(anchor->messageId())) {
            m_messagesAfterRequests.insert(anchor->messageId());
            startLoadingMessagesAfterMessage(anchor, count);
        }
    } else {
        setProperMessagesWithRequstedId(std::numeric_limits<qint64>::max());
    }
}

void VQX3MessagingConversation::startLoadingMessagesBeforeMessage(const std::shared_ptr<KXMessage>& anchor,
                                                                  int number) {
    // While a search window loads, the view is not told of the single retrievals that make it up.
    if (!m_startLoadingSearchMessages) {
        if (auto delegate = view()) {
            delegate->didStartLoadingMessagesBefore();
        }
    }
    // The number has to be recorded before the retrieval starts, since
    // setProperMessagesWithRequstedId reads it on completion to tell which kind of page to cut.
    // The flag below means that an older page is under way, not that it has arrived; completion or
    // failure clears it.
    m_numberMessagesBefore = number;
    m_historicalMessagesDownloaded = true;
    startRetrieval(m_conversation->messagesBeforeMessage(anchor, number));
    if (number == SearchWindowSize) {
        m_lastDataRetrivalRequestedId = m_dataRetrieval->serviceRequestId();
    }
}

// Leaves m_historicalMessagesDownloaded alone, because that flag concerns only the older side,
// which hasDownloadedWholeHistory() asks about.
void VQX3MessagingConversation::startLoadingMessagesAfterMessage(const std::shared_ptr<KXMessage>& anchor, int number) {
    if (!m_startLoadingSearchMessages) {
        if (auto delegate = view()) {
            delegate->didStartLoadingMessagesAfter();
        }
    }
    m_numberMessagesAfter = number;
    startRetrieval(m_conversation->messagesAfterMessage(anchor, number));
    if (number == SearchWindowSize) {
        m_lastDataRetrivalRequestedId = m_dataRetrieval->serviceRequestId();
    }
}

// Cuts the page that was asked for out of the data set, whose indexes grow from newest to oldest.
// The pending numbers choose the branch and are reset as they are used, so a later call does not
// cut the same page again. With none pending the page stays empty, yet the view is still told that
// loading has finished.
void VQX3MessagingConversation::setProperMessagesWithRequstedId(qint64 requestId) {
    // The page is cut from the messages the current retrieval's data set knows.
    const auto known = m_dataRetrieval ? m_dataRetrieval->dataSet()->array() : QList<std::shared_ptr<KXMessage>>();
    // Matches with isEqual rather than by pointer, as the data set may hold another object for the
    // same message. A null message or one that is not found gives -1.
    const auto indexOf = [&known](const std::shared_ptr<KXMessage>& message) -> qsizetype {
        for (qsizetype i = 0; message && i < known.size(); ++i) {
            if (known.at(i)->isEqual(*message)) {
                return i;
            }
        }
        return -1;
    };
    QList<std::shared_ptr<KXMessage>> page;
    if (m_currentSearchMessage &&
        (m_numberMessagesAfter == SearchWindowSize || m_numberMessagesBefore == SearchWindowSize)) {
        // The window around the found message: 10 newer, it, 10 older.
        m_startLoadingSearchMessages = false;
        m_numberMessagesBefore = 0;
        m_numberMessagesAfter = 0;
        // The window replaces the list instead of extending it. The ids must go together with the
        // messages, or addMessagesFromArray would reject those in the window as already known.
        m_messages.clear();
        m_messageIds.clear();
        const qsizetype found = indexOf(m_currentSearchMessage);
        if (found >= 0) {
            // Keeps the start from going below zero. A message found at index 4 gives indexes 0 to
            // 14, and one at index 25 gives 15 to 35, which is 21 messages; the loop also stops at
            // the end of the data set.
            const qsizetype from = found <= 9 ? 0 : found - 10;
            for (qsizetype i = from; i <= found + 10 && i < known.size(); ++i) {
                page.append(known.at(i));
            }
        }
    } else if (m_numberMessagesBefore == PageSize) {
        m_numberMessagesBefore = 0;
        // If the oldest message shown is not in this data set, there is no place to continue from
        // and the page stays empty.
        const qsizetype oldest = m_messages.empty() ? -1 : indexOf(m_messages.back());
        if (oldest >= 0) {
            for (qsizetype i = oldest + 1; i <= oldest + PageSize && i < known.size(); ++i) {
                page.append(known.at(i));
            }
        }
    } else if (m_numberMessagesAfter == PageSize) {
        m_numberMessagesAfter = 0;
        const qsizetype newest = m_messages.empty() ? -1 : indexOf(m_messages.front());
        // Takes up to PageSize messages just before the newest one shown. If that one is at index
        // 0 or was not found (-1), the loop does not run.
        for (qsizetype i = std::max<qsizetype>(newest - PageSize, 0); i < newest; ++i) {
            page.append(known.at(i));
        }
    }
    addMessagesFromArray(page, false);
    messagesDidChange();
    if (auto delegate = view()) {
        delegate->didFinishedLoadingMessagesWithDataRetrievalRequestedId(requestId);
    }
}

// Adds messages that are not null and whose ids are not yet in m_messageIds, keeping the list
// newest first. That set must match the list, so each place that removes messages has to update it
// as well. historicalMessages only says which end to try first: if the dates do not fit there, the
// merge puts each message in its place, so a wrong hint costs time but not order.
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
    // Appending is right only if the newest of the fresh messages is not newer than the oldest in
    // the list. With a list ending at 10:00, fresh messages from 9:50 and 9:40 go to the end, but
    // one from 10:05 among them forces the merge.
    if (historicalMessages && (m_messages.empty() || !newerFirst(fresh.front(), m_messages.back()))) {
        m_messages.insert(m_messages.end(), fresh.begin(), fresh.end());
    } else if (!historicalMessages && (m_messages.empty() || !newerFirst(m_messages.front(), fresh.back()))) {
        m_messages.insert(m_messages.begin(), fresh.begin(), fresh.end());
    } else {
        // For equal dates the merge puts the messages already listed before the fresh ones. The
        // old list is moved from, so it is usable again only after the assignment below.
        std::vector<std::shared_ptr<KXMessage>> merged;
        merged.reserve(m_messages.size() + fresh.size());
        std::merge(std::make_move_iterator(m_messages.begin()), std::make_move_iterator(m_messages.end()),
                   std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()),
                   std::back_inserter(merged), newerFirst);
        m_messages = std::move(merged);
    }
    messagesDidChange();
}

void VQX3MessagingConversation::dataRetrievalDidComplete(const std::shared_ptr<KXMessageRetrieval>& retrieval) {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), ClassName, QStringLiteral("dataRetrievalDidComplete:"));
    setProperMessagesWithRequstedId(retrieval->serviceRequestId());
    if (auto content = manager()) {
        content->didUpdateContent();
    }
    // A retrieval that has since been replaced must not change which data set is followed.
    if (retrieval == m_dataRetrieval) {
        followDataSet(retrieval->dataSet());
        const auto values = retrieval->dataSet()->array();
        // The first completion takes over the whole data set apart from hidden messages. Later
        // ones add only the page cut above, and new arrivals come through dataSetDidChange.
        if (!m_downloaded) {
            m_downloaded = true;
            QList<std::shared_ptr<KXMessage>> shown;
            for (const auto& message : values) {
                if (message && message->type() != KXMessageType::Hidden) {
                    shown.append(message);
                }
            }
            addMessagesFromArray(shown, true);
        }
        announceOpeningMessage(values);
    }
    // The older page asked for, if any, is in.
    m_historicalMessagesDownloaded = false;
    // Done before the view and the manager are told, since they may read the last message text in
    // response.
    updateLastMessage();
    auto self = shared_from_this();
    if (auto delegate = view()) {
        delegate->didUpdateMessages(self);
    }
    if (auto content = manager()) {
        content->didFinishedLoadingMessagesForConversation(self);
    }
}

void VQX3MessagingConversation::announceOpeningMessage(const QList<std::shared_ptr<KXMessage>>& values) {
    // A conversation someone else has just opened with this message: it arrived at the
    // user's last access time and is new.
    if (values.size() > 2 || !m_conversation) {
        return;
    }
    const auto first = std::find_if(values.begin(), values.end(), [](const auto& message) {
        return message && message->type() != KXMessageType::Hidden;
    });
    if (first == values.end()) {
        return;
    }
    const auto& message = *first;
    // The two dates must be exactly equal. An invalid received date is ruled out first, as it
    // could otherwise equal an access date that is invalid too.
    if (message->isFromMe() || message->isRead() || !message->receivedDate().isValid() ||
        message->receivedDate() != m_conversation->lastAccessDate()) {
        return;
    }
    if (auto content = manager()) {
        content->didUpdateLastReceivedMessageDate(message->receivedDate());
        content->didReciveNewMessage(message, shared_from_this());
    }
}

// Forgetting the anchors lets the failed page be asked for again. It also keeps
// hasDownloadedWholeHistory() from taking a failed page for the end of the history.
void VQX3MessagingConversation::dataRetrievalDidFailWithError(const std::shared_ptr<KXMessageRetrieval>& retrieval,
                                                              const Error& error) {
    VQX3Log::error(QStringLiteral("[%@] dataRetrievalDidFailWithError: error: %@"), ClassName, error.description());
    // Every anchor may be paged from again.
    m_messagesBeforeRequests.clear();
    m_messagesAfterRequests.clear();
    if (retrieval != m_dataRetrieval) {
        return;
    }
    // The request the list waits for failed: nothing is loading any more, and the view
    // stops showing that it is; the list keeps what it has.
    const bool waited = m_startLoadingSearchMessages || m_numberMessagesBefore != 0 || m_numberMessagesAfter != 0;
    m_startLoadingSearchMessages = false;
    m_numberMessagesBefore = 0;
    m_numberMessagesAfter = 0;
    m_historicalMessagesDownloaded = false;
    if (auto delegate = view(); delegate && waited) {
        delegate->didFinishedLoadingMessagesWithDataRetrievalRequestedId(retrieval->serviceRequestId());
    }
}

void VQX3MessagingConversation::dataRetrievalDidUpdateProgress(const std::shared_ptr<KXMessageRetrieval>&,
                                                               unsigned long, unsigned long) {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), ClassName,
                   QStringLiteral("dataRetrieval:didUpdateProgress:retrievedCount:totalCount:"));
}

// Handles what the followed data set reports. Only added messages that are not hidden enter the
// list; other accepted changes still refresh the view and the manager. Removals reach the list
// through messagingConversationDidRemoveMessages instead.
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
        // A message still being written or sent does not move the last received date.
        if (first->status() == KXMessageStatus::Completed) {
            if (auto content = manager()) {
                content->didUpdateLastReceivedMessageDate(first->receivedDate());
            }
        }
        // Decided before the batch is added, because adding changes front(). If the list starts at
        // 10:00 and the batch at 9:00, the batch is historical and is not announced as new. A
        // single draft or message being sent is never historical, whatever its date, and neither
        // is a batch that meets an empty list.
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
    // Posted for each change that was not a deletion, not only for added messages. It carries a
    // bare pointer that does not keep this object alive.
    NotificationCenter::defaultCenter().post(DidAddMessagesNotification, QVariant::fromValue(static_cast<void*>(this)));
}

// Announces the last of the added messages but does not put it in the list. The manager hears of
// each such call, whereas the view is told only if the message is later than the last one it was
// told of: after one from 10:07, another from 10:05 or 10:07 does not reach it.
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

// --- Actions --------------------------------------------------------------------

void VQX3MessagingConversation::messagingConversationDidChangeSubject(const std::shared_ptr<KXMessagingConversation>&,
                                                                      const QString& subject) {
    conversationLogCalled("messagingConversation:didChangeSubject:");
    if (auto delegate = view()) {
        delegate->didChangeSubject(subject);
    }
    // The new subject is the name the content update shows.
    updateConversationName();
    if (auto content = manager()) {
        content->didUpdateContent();
    }
    updateLastMessage();
}

void VQX3MessagingConversation::messagingConversationDidChangeType(const std::shared_ptr<KXMessagingConversation>&,
                                                                   int) {
    conversationLogCalled("messagingConversation:didChangeType:");
    updateLastMessage();
    // The badge that marks a cloud conversation follows the type; the lists, the tabs
    // and the dashboard draw it again from the manager's content update.
    updateConversationTypeImage();
    if (auto content = manager()) {
        content->didUpdateContent();
    }
}

void VQX3MessagingConversation::messagingConversationDidChangeClosedStatus(
    const std::shared_ptr<KXMessagingConversation>&, bool closed) {
    conversationLogCalled("messagingConversation:didChangeClosedStatus:");
    if (auto delegate = view()) {
        delegate->didChangeClosedStatus(closed);
    }
}

// isDraft() and canLeave() read the status from the conversation each time, so nothing stored here
// has to be renewed before the view and the manager are told.
void VQX3MessagingConversation::messagingConversationDidChangeStatus(const std::shared_ptr<KXMessagingConversation>&,
                                                                     KXMessagingConversationStatus) {
    conversationLogCalled("messagingConversation:didChangeStatus:");
    if (auto delegate = view()) {
        delegate->didUpdateMessages(shared_from_this());
    }
    if (auto content = manager()) {
        content->didUpdateContent();
    }
}

void VQX3MessagingConversation::messagingConversationDidChangeMultiPartyStatus(
    const std::shared_ptr<KXMessagingConversation>&, bool) {
    conversationLogCalled("messagingConversation:didChangeMultiPartyStatus:");
    // The name of a conversation of more people lists them; the content update shows it.
    updateConversationName();
    if (auto content = manager()) {
        content->didUpdateContent();
    }
}

void VQX3MessagingConversation::messagingConversationDidRemoveMessages(
    const std::shared_ptr<KXMessagingConversation>&, const QList<std::shared_ptr<KXMessage>>& removed) {
    conversationLogCalled("messagingConversation:didRemoveMessages:");
    for (const auto& message : removed) {
        // Compares pointers, not ids. The id is forgotten only if the object really left the list:
        // if another object with the same id is still listed, its id must stay, or the message
        // could be added a second time. A null entry matches nothing, as nulls are never stored,
        // and so is not dereferenced.
        if (std::erase(m_messages, message) > 0) {
            m_messageIds.remove(message->messageId());
        }
    }
    messagesDidChange();
    if (auto delegate = view()) {
        delegate->didUpdateMessages(shared_from_this());
    }
    if (auto content = manager()) {
        content->didUpdateContent();
    }
    updateLastMessage();
}
