// The messaging manager's search of conversations on the server: starting and ending a
// search, and the conversations it finds.

#include "VQX3QIBMessagingManager.h"

#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"

#include <algorithm>

// --- Search ---------------------------------------------------------------------

void VQX3QIBMessagingManager::setSearchConversationStarted(bool started) {
    // An unchanged value ends here, so observers hear only real changes. When a new phrase is
    // searched while an earlier search still runs, the flag is already true and nothing is posted.
    if (m_searchStarted == started) {
        return;
    }
    m_searchStarted = started;
    NotificationCenter::defaultCenter().post(SearchConversationStartedDidChangeNotification, QVariant(),
                                             {{SearchConversationStartedKey, started}});
}

// Empties the results and lets go of the watcher without cancelling its request, so a caller that
// wants the request stopped must call cancel first, as cancelSearch does. The search delegate is
// told last, when the list is already empty.
void VQX3QIBMessagingManager::clearSearchResultAndData() {
    m_searched.clear();
    if (m_searchWatcher) {
        m_searchWatcher->removeDelegate(shared_from_this());
        m_searchWatcher.reset();
    }
    if (auto delegate = m_searchDelegate.lock()) {
        delegate->didUpdateConversation();
    }
}

void VQX3QIBMessagingManager::searchPhrase(const QString& phrase) {
    // Set before the clearing, so that the search delegate, told of the emptied list, already
    // finds the search marked as started.
    setSearchConversationStarted(true);
    clearSearchResultAndData();
    if (!searchConversationAllowedForAnyProvider() || !m_service) {
        // Nothing can search: back to idle, and the list says why it stays empty.
        setSearchConversationStarted(false);
        m_searchFinished = false;
        VQX3Log::warn(QStringLiteral("[%@] %@"), ClassName, SearchUnavailableText);
        if (auto delegate = m_searchDelegate.lock()) {
            delegate->didRefuseSearch(SearchUnavailableText);
        }
        return;
    }
    m_searchFinished = false;
    m_searchWatcher = std::make_shared<KXSearchWatcher>();
    // The manager registers before the query goes to the service, so that no answer can come
    // before there is a delegate to receive it.
    m_searchWatcher->addDelegate(weak_from_this());
    KXMessagingQuery query;
    query.query = phrase;
    query.numberResultsPerConversation = SearchResultsPerConversation;
    m_service->searchConversationsWithQuery(query, m_searchWatcher);
    if (auto delegate = m_delegate.lock()) {
        delegate->didSearchPhrase(phrase);
    }
    // The newest phrase stands first: dataRetrievalWatcherDidComplete reads entry 0 as the phrase
    // its results belong to. A phrase searched twice is entered twice.
    m_searchHistory.prepend(phrase);
    while (m_searchHistory.size() > SearchHistoryLength) {
        m_searchHistory.removeLast();
    }
}

void VQX3QIBMessagingManager::dataRetrievalWatcherDidComplete(const std::shared_ptr<KXSearchWatcher>& watcher) {
    // An answer counts only if it comes from the current watcher. A later search has replaced the
    // member and a cancelled one has reset it, so their late answers end here.
    if (watcher != m_searchWatcher) {
        return;
    }
    for (const auto& found : watcher->snapshot()) {
        // Checked against the list as it grows, so an id that occurs twice in one snapshot also
        // gives a single entry.
        const bool known = std::any_of(m_searched.begin(), m_searched.end(), [&](const auto& conversation) {
            return conversation->conversationId() == found->conversationId();
        });
        if (!known) {
            if (auto conversation = VQX3MessagingConversation::createForSearch(found)) {
                conversation->setSearchedPhrase(m_searchHistory.value(0));
                m_searched.append(conversation);
            }
        }
    }
    // The notification goes out while m_searchFinished is still false. The delegate is called
    // after both flags and the list have their final values.
    setSearchConversationStarted(false);
    m_searchFinished = true;
    if (auto delegate = m_searchDelegate.lock()) {
        delegate->didUpdateConversation();
    }
}

void VQX3QIBMessagingManager::dataRetrievalWatcherDidFailWithError(const std::shared_ptr<KXSearchWatcher>& watcher,
                                                                   const Error& error) {
    if (watcher != m_searchWatcher) {
        return;
    }
    VQX3Log::warn(QStringLiteral("[%@] Message search failed: %@"), ClassName, error.description());
    setSearchConversationStarted(false);
    // Finished stays false after a failure, which sets it apart from a search that completed and
    // found nothing.
    m_searchFinished = false;
}

void VQX3QIBMessagingManager::cancelSearch() {
    setSearchConversationStarted(false);
    m_searchFinished = false;
    // The loop walks a copy because it replaces entries of m_opened on the way.
    const auto opened = m_opened;
    for (const auto& conversation : opened) {
        if (!conversation->searchActive()) {
            continue;
        }
        const int index = m_opened.indexOf(conversation);
        // An opened conversation that is in search gives its place to the registered one with the
        // same id, at the same index. Without a registered counterpart it stays as it is.
        if (auto registered = m_conversations.value(conversation->conversationId())) {
            clearUserContactsCache();
            m_opened.replace(index, registered);
            registered->setParticipantAddressToContactCache(userContactsCache());
        }
    }
    if (m_searchWatcher) {
        // Must come before the clearing below, which drops the only reference this class has to
        // the watcher.
        m_searchWatcher->cancel();
    }
    clearSearchResultAndData();
}
