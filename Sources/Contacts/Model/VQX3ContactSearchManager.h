#pragma once

#include "VQX3Contact.h"

#include "Platform/VornuKexcore/Contacts/KXContactSearch.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class KXContactService;
class VQX3ContactsManager;

// The phrase search of the contact list: the contacts the service already holds and,
// when network search is allowed, the enterprise directory (51 results each). Every
// search uses fresh watchers, so a late answer of a cancelled search is never taken
// for the new one's. Results are the list's own wrappers where a result is a list
// contact, sorted like the list. Directory results that are not list contacts follow
// their presence from delivery until the next search, cancel(), releaseResults() or the
// change of service ends them.
class VQX3ContactSearchManager {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ContactSearchManager");
    static constexpr int MaxResults = 51;
    static constexpr int ChunkSize = 5;
    using Results = std::function<void(const QList<VQX3ContactPtr>& contacts, const std::optional<Error>& error)>;

    explicit VQX3ContactSearchManager(VQX3ContactsManager& manager);
    ~VQX3ContactSearchManager();

    void setContactService(const std::shared_ptr<KXContactService>& service);
    // local and enterprise each answer once; a new search or cancel() ends the old one
    // (whose callbacks are then not called).
    void searchPhrase(const QString& phrase, Results local, Results enterprise);
    void enhancedSearch(const QString& name, const QString& location, const QString& department, Results enterprise);
    void cancelSearch();
    bool isSearching() const;
    // Ends the presence subscriptions of the delivered directory results.
    void releaseResults();
    // Starts them again (the presence service came up while results were shown).
    void followResults();
    QList<VQX3ContactPtr> followedResults() const { return m_followedResults; }

private:
    class Watch;
    void start(const std::shared_ptr<KXContactDataRetrievalWatcher>& watcher, Results results, bool enterprise);

    VQX3ContactsManager& m_manager;
    std::shared_ptr<KXContactService> m_service;
    QList<std::shared_ptr<Watch>> m_watches;
    QList<VQX3ContactPtr> m_followedResults;
};
