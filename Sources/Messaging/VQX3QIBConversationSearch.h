#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/VornuKexcore/Messaging/KXMessagingService.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class VQX3MessagingConversation;
class VQX3QIBMessagingManager;

// The messaging manager's search of conversations on the server: starting and ending a
// search, the phrases searched and the conversations it finds. The messaging manager
// derives from it.
class VQX3QIBConversationSearch : public KXDataRetrievalWatcherOfDelegate<KXMessagingSearchConversation> {
public:
    void searchPhrase(const QString& phrase);
    void cancelSearch();
    void clearSearchResultAndData();
    QList<std::shared_ptr<VQX3MessagingConversation>> searchedConversations() const { return m_searched; }
    QStringList searchHistoryPhrases() const { return m_searchHistory; }
    bool searchConversationStarted() const { return m_searchStarted; }
    void setSearchConversationStarted(bool started);
    bool finishedLoadingSearchResults() const { return m_searchFinished; }

    // The search watcher
    void dataRetrievalWatcherDidComplete(const std::shared_ptr<KXSearchWatcher>& watcher) override;
    void dataRetrievalWatcherDidFailWithError(const std::shared_ptr<KXSearchWatcher>& watcher,
                                              const Error& error) override;

protected:
    VQX3QIBConversationSearch() = default;
    ~VQX3QIBConversationSearch() = default;

    QList<std::shared_ptr<VQX3MessagingConversation>> m_searched;
    QStringList m_searchHistory;
    bool m_searchStarted = false;
    bool m_searchFinished = false;
    std::shared_ptr<KXSearchWatcher> m_searchWatcher;

private:
    VQX3QIBMessagingManager& messagingManager();
};
