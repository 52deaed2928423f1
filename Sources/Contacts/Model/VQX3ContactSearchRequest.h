#pragma once

#include "VQX3Contact.h"

#include "Platform/Foundation/Error.h"
#include "Platform/VornuKexcore/Contacts/KXContactSearch.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class VQX3ContactsManager;

// A party that searches people through the search manager: it hears when each part
// of its search starts, its results (sorted like the contact list) or failure per part,
// and the cancellation of its search. A failed part brings an empty list and the error.
class VQX3ContactsSearchManagerDelegate {
public:
    virtual ~VQX3ContactsSearchManagerDelegate() = default;
    virtual void contactsSearchManagerDidStartLocalSearch() = 0;
    virtual void contactsSearchManagerDidStartEnterpriseSearch() = 0;
    virtual void contactsSearchManagerDidLoadLocalContacts(const QList<VQX3ContactPtr>& contacts,
                                                           const std::optional<Error>& error) = 0;
    virtual void contactsSearchManagerDidLoadEnterpriseContacts(const QList<VQX3ContactPtr>& contacts,
                                                                const std::optional<Error>& error) = 0;
    virtual void contactsSearchManagerDidCancelSearch() = 0;
};

// The search of one party: a LOCAL part over the contacts the SDK already holds and,
// when the user may search the directory, an ENTERPRISE part over the network directory
// (51 results each, in chunks of 5). Every search runs on fresh watchers, so a late
// answer of a cancelled search is never taken for the new one's. LOCAL results are the
// list's contacts where one has the same unique matching address; ENTERPRISE results
// are the list's own wrappers where there are some. Directory results outside the list
// follow their presence until the next search, cancel or teardown of the request.
class VQX3ContactSearchRequest : public KXContactDataRetrievalWatcherDelegate,
                                 public std::enable_shared_from_this<VQX3ContactSearchRequest> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ContactSearchRequest");
    static constexpr int MaxResults = 51;
    static constexpr int ChunkSize = 5;

    static std::shared_ptr<VQX3ContactSearchRequest> create(VQX3ContactsManager& contactsManager,
                                                            std::weak_ptr<VQX3ContactsSearchManagerDelegate> delegate);
    ~VQX3ContactSearchRequest() override;

    // The contact service allows network contact search.
    bool isEnterpriseSearchAllowed() const;
    void searchPhrase(const QString& phrase);
    // Name, location and department: only the ENTERPRISE part (an empty LOCAL result first).
    void enhancedSearch(const QString& name, const QString& location, const QString& department);
    void cancelSearch();
    // Ends the presence subscriptions of the directory results and forgets all results.
    void removeAllContacts();

    std::shared_ptr<VQX3ContactsSearchManagerDelegate> delegate() const { return m_delegate.lock(); }
    QList<VQX3ContactPtr> localSearchedContacts() const { return m_localSearchedContacts; }
    QList<VQX3ContactPtr> enterpriseSearchedContacts() const { return m_enterpriseSearchedContacts; }
    QList<VQX3ContactPtr> followedContacts() const { return m_followedContacts; }
    bool isSearching() const { return m_localSearching || m_enterpriseSearching; }
    QString description() const;

    // KXContactDataRetrievalWatcherDelegate
    void dataRetrievalWatcherDidComplete(const std::shared_ptr<KXContactDataRetrievalWatcher>& watcher) override;
    void dataRetrievalWatcherDidFailWithError(const std::shared_ptr<KXContactDataRetrievalWatcher>& watcher,
                                              const Error& error) override;

private:
    VQX3ContactSearchRequest(VQX3ContactsManager& contactsManager,
                             std::weak_ptr<VQX3ContactsSearchManagerDelegate> delegate);
    std::shared_ptr<KXContactDataRetrievalWatcher> makeWatcher();
    void startEnterpriseSearch();
    void localSearchDidComplete(const QList<std::shared_ptr<KXContact>>& items);
    void enterpriseSearchDidComplete(const QList<std::shared_ptr<KXContact>>& items);
    void searchDidFail(bool enterprise, const Error& error, bool measured);
    // Without a contact service a part that starts fails later with "No contact service".
    void failWithoutService(bool enterprise);
    void stopWatchers();
    double enterpriseSearchSeconds() const { return double(m_enterpriseSearchStartDate.elapsed()) / 1000.0; }

    VQX3ContactsManager& m_contactsManager;
    std::weak_ptr<VQX3ContactsSearchManagerDelegate> m_delegate;
    std::shared_ptr<KXContactDataRetrievalWatcher> m_localSearchDataRetrievalWatcher;
    std::shared_ptr<KXContactDataRetrievalWatcher> m_enterpriseSearchDataRetrievalWatcher;
    QList<VQX3ContactPtr> m_localSearchedContacts;
    QList<VQX3ContactPtr> m_enterpriseSearchedContacts;
    // The directory results this request subscribed for presence (not the list's own).
    QList<VQX3ContactPtr> m_followedContacts;
    QElapsedTimer m_enterpriseSearchStartDate;
    bool m_localSearching = false;
    bool m_enterpriseSearching = false;
};
