#pragma once

#include "VQX3Contact.h"
#include "VQX3ContactSearchRequest.h"

#include "Platform/Foundation/Error.h"
#include "Platform/VornuKexcore/Contacts/KXContactSearch.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class VQX3ContactsManager;
class VQX3ContactsManagerDelegate;

// The directory searches of the contacts manager: the search whose results are shown
// in place of the contact list, and the directory look-ups of messaging participants
// (one per address, kept for the signed-in user only). The contacts manager derives
// from it.
class VQX3ContactsDirectorySearch : public KXContactDataRetrievalWatcherDelegate,
                                    public VQX3ContactsSearchManagerDelegate {
public:
    // --- Search results shown in place of the list ---
    // 0 the list shows all contacts, 1 the results of a search.
    int contactDisplaySource() const { return m_contactDisplaySource; }
    void searchPhrase(const QString& phrase);
    void enhancedSearch(const QString& name, const QString& location, const QString& department);
    // All contacts are shown again; the last results stay until the next search starts.
    void cancelSearch();
    void clearSearchResults();
    bool isLocalSearching() const { return m_localSearching; }
    bool isEnterpriseSearching() const { return m_enterpriseSearching; }
    bool isEnhancedSearching() const { return m_enhancedSearching; }
    void setEnhancedSearching(bool value) { m_enhancedSearching = value; }
    std::optional<Error> localSearchError() const { return m_localSearchError; }
    std::optional<Error> enterpriseSearchError() const { return m_enterpriseSearchError; }
    QList<VQX3ContactPtr> sortedLocalSearchedContacts() const { return m_localResults; }
    QList<VQX3ContactPtr> sortedEnterpriseSearchedContacts() const { return m_enterpriseResults; }
    // The contact of a row: of the list, or of the results (row 0 and the row after the
    // local results are the two section headers).
    VQX3ContactPtr contactAtIndex(qint64 row) const;

    // --- Messaging participants found in the directory ---
    // Looks up in the directory the people behind participants' addresses, each address
    // once while it runs and never again once found or found to be nobody; a failed
    // lookup may be tried again. Everything of it goes at sign-out.
    void searchContactsForActiveParticipants(const QStringList& addresses);
    VQX3ContactPtr foundParticipantContact(const QString& address) const;
    bool isParticipantSearched(const QString& address) const;
    // Run when a participant's contact was found (the messaging side refreshes then).
    void setParticipantContactFoundHandler(std::function<void()> handler) {
        m_participantContactFound = std::move(handler);
    }
    // VQX3ContactsSearchManagerDelegate: the search of the list, as the search manager
    // reports it.
    void contactsSearchManagerDidStartLocalSearch() override;
    void contactsSearchManagerDidStartEnterpriseSearch() override;
    void contactsSearchManagerDidLoadLocalContacts(const QList<VQX3ContactPtr>& contacts,
                                                   const std::optional<Error>& error) override;
    void contactsSearchManagerDidLoadEnterpriseContacts(const QList<VQX3ContactPtr>& contacts,
                                                        const std::optional<Error>& error) override;
    void contactsSearchManagerDidCancelSearch() override;

    // KXContactDataRetrievalWatcherDelegate
    void dataRetrievalWatcherDidComplete(const std::shared_ptr<KXContactDataRetrievalWatcher>& watcher) override;
    void dataRetrievalWatcherDidFailWithError(const std::shared_ptr<KXContactDataRetrievalWatcher>& watcher,
                                              const Error& error) override;

protected:
    VQX3ContactsDirectorySearch() = default;
    ~VQX3ContactsDirectorySearch() = default;

    void clearParticipantSearches();
    static QString participantKey(const QString& address);
    // The manager as the party of its own search.
    std::shared_ptr<VQX3ContactsSearchManagerDelegate> searchParty();
    // Who hears that the shown results changed (the manager's delegate).
    virtual std::shared_ptr<VQX3ContactsManagerDelegate> delegate() const = 0;

    // Running lookups by participant (an empty pointer: searched, nobody found), and the
    // people found.
    QHash<QString, std::shared_ptr<KXContactDataRetrievalWatcher>> m_participantWatchers;
    QHash<QString, VQX3ContactPtr> m_foundParticipants;
    std::function<void()> m_participantContactFound;
    int m_contactDisplaySource = 0;
    bool m_localSearching = false;
    bool m_enterpriseSearching = false;
    bool m_enhancedSearching = false;
    std::optional<Error> m_localSearchError;
    std::optional<Error> m_enterpriseSearchError;
    QList<VQX3ContactPtr> m_localResults;
    QList<VQX3ContactPtr> m_enterpriseResults;

private:
    VQX3ContactsManager& manager();
    const VQX3ContactsManager& manager() const;
};
