// The messaging manager's search of conversations on the server: starting and ending a
// search, and the conversations it finds.

#include "VQX3QIBConversationSearch.h"

#include "VQX3QIBMessagingManager.h"

#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"

#include <algorithm>

// --- Search ---------------------------------------------------------------------

void VQX3QIBConversationSearch::setSearchConversationStarted(bool started) {
    // A call that changes nothing posts nothing, so observers hear only real changes. The member
    // is set before the post, so an observer that asks searchConversationStarted() already gets
    // the new value.
    if (m_searchStarted == started) {
        return;
    }
    m_searchStarted = started;
    NotificationCenter::defaultCenter().post(VQX3QIBMessagingManager::SearchConversationStartedDidChangeNotification,
                                             QVariant(),
                                             {{VQX3QIBMessagingManager::SearchConversationStartedKey, started}});
}

// Empties the results and lets go of the current watcher, but keeps the search history and both
// state flags; those are up to the caller. The delegate is told even when the list was already
// empty.
void VQX3QIBConversationSearch::clearSearchResultAndData() {
    m_searched.clear();
    if (m_searchWatcher) {
        // Needs the manager to be owned by a shared pointer, as shared_from_this() throws
        // otherwise.
        m_searchWatcher->removeDelegate(messagingManager().shared_from_this());
        m_searchWatcher.reset();
    }
    if (auto delegate = messagingManager().searchDelegate()) {
        delegate->didUpdateConversation();
    }
}

void VQX3QIBConversationSearch::searchPhrase(const QString& phrase) {
    // Raised before the results are cleared, because the clearing already calls the delegate,
    // which should then see a search under way.
    setSearchConversationStarted(true);
    clearSearchResultAndData();
    if (!messagingManager().searchConversationAllowedForAnyProvider() || !messagingManager().messagingService()) {
        // Nothing can search: back to idle, and the list says why it stays empty.
        setSearchConversationStarted(false);
        m_searchFinished = false;
        VQX3Log::warn(QStringLiteral("[%@] %@"), VQX3QIBMessagingManager::ClassName,
                      VQX3QIBMessagingManager::SearchUnavailableText);
        if (auto delegate = messagingManager().searchDelegate()) {
            delegate->didRefuseSearch(VQX3QIBMessagingManager::SearchUnavailableText);
        }
        return;
    }
    m_searchFinished = false;
    // Each search gets a watcher of its own. The two watcher callbacks compare pointers with
    // m_searchWatcher, so a late answer to an earlier search is dropped instead of being mixed
    // into the new results.
    m_searchWatcher = std::make_shared<KXSearchWatcher>();
    m_searchWatcher->addDelegate(messagingManager().weak_from_this());
    KXMessagingQuery query;
    query.query = phrase;
    query.numberResultsPerConversation = VQX3QIBMessagingManager::SearchResultsPerConversation;
    messagingManager().messagingService()->searchConversationsWithQuery(query, m_searchWatcher);
    if (auto delegate = messagingManager().delegate()) {
        delegate->didSearchPhrase(phrase);
    }
    // Newest phrase first; the completion reads entry 0 to mark its results. A phrase searched
    // twice takes two places.
    m_searchHistory.prepend(phrase);
    while (m_searchHistory.size() > VQX3QIBMessagingManager::SearchHistoryLength) {
        m_searchHistory.removeLast();
    }
}

void VQX3QIBConversationSearch::dataRetrievalWatcherDidComplete(const std::shared_ptr<KXSearchWatcher>& watcher) {
    if (watcher != m_searchWatcher) {
        return;
    }
    for (const auto& found : watcher->snapshot()) {
        // A conversation is listed once, by its id: if the snapshot holds ids 7, 9 and 7, the
        // second 7 finds the first already appended and is passed over.
        const bool known = std::any_of(m_searched.begin(), m_searched.end(), [&](const auto& conversation) {
            return conversation->conversationId() == found->conversationId();
        });
        if (!known) {
            // The list shows a result's count once its found messages are in.
            auto gathered = [weak = messagingManager().weak_from_this()] {
                auto manager = weak.lock();
                if (auto delegate = manager ? manager->searchDelegate() : nullptr) {
                    delegate->didUpdateConversation();
                }
            };
            // A result for which no conversation can be made is left out.
            if (auto conversation =
                    VQX3MessagingConversation::createForSearch(found, gathered, messagingManager().contactsManager())) {
                conversation->setSearchedPhrase(m_searchHistory.value(0));
                m_searched.append(conversation);
            }
        }
    }
    // Both flags are settled before the delegate hears of the results, so a list that reads them
    // during didUpdateConversation() finds a finished search.
    setSearchConversationStarted(false);
    m_searchFinished = true;
    if (auto delegate = messagingManager().searchDelegate()) {
        delegate->didUpdateConversation();
    }
}

void VQX3QIBConversationSearch::dataRetrievalWatcherDidFailWithError(const std::shared_ptr<KXSearchWatcher>& watcher,
                                                                     const Error& error) {
    if (watcher != m_searchWatcher) {
        return;
    }
    VQX3Log::warn(QStringLiteral("[%@] Message search failed: %@"), VQX3QIBMessagingManager::ClassName,
                  error.description());
    // Finished stays false, which tells a failed search from one that found nothing. The search
    // delegate is not called here; the change of the started state is the signal.
    setSearchConversationStarted(false);
    m_searchFinished = false;
}

void VQX3QIBConversationSearch::cancelSearch() {
    setSearchConversationStarted(false);
    m_searchFinished = false;
    // The registered conversation takes each search result's tab; a result without one
    // stays open.
    const auto opened = messagingManager().openedConversationArray();
    for (const auto& conversation : opened) {
        if (conversation->searchActive()) {
            messagingManager().replaceSearchConversation(conversation, true);
        }
    }
    // Has to come before the clearing, which resets m_searchWatcher and would leave nothing to
    // cancel.
    if (m_searchWatcher) {
        m_searchWatcher->cancel();
    }
    clearSearchResultAndData();
}

// The cast is valid only because the object is in fact a messaging manager; no other class may
// derive from this one without breaking it.
VQX3QIBMessagingManager& VQX3QIBConversationSearch::messagingManager() {
    return static_cast<VQX3QIBMessagingManager&>(*this);
}
