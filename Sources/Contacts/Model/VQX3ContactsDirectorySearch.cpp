// The directory searches of the contacts manager: the directory lookups of messaging participants
// (one search per address, results kept for the signed-in user only) and the search
// results shown in place of the contact list.

#include "VQX3ContactsDirectorySearch.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/Contacts/Model/VQX3ContactSearchManager.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"

// Both participant maps are keyed by this form, so " Bob@Host " and "bob@host" are one
// participant. Applying it to a key changes nothing, so a key may be passed where an address is
// expected. An address of spaces only gives an empty key.
QString VQX3ContactsDirectorySearch::participantKey(const QString& address) { return address.trimmed().toLower(); }

// Forgets the people found, the running lookups and the "nobody found" marks, so each address can
// be looked up again. A callback that still arrives for a dropped watcher finds no key and is
// ignored.
void VQX3ContactsDirectorySearch::clearParticipantSearches() {
    for (const auto& watcher : std::as_const(m_participantWatchers)) {
        // Entries for addresses where nobody was found hold an empty pointer.
        if (watcher) {
            watcher->cancel();
        }
    }
    m_participantWatchers.clear();
    m_foundParticipants.clear();
}

bool VQX3ContactsDirectorySearch::isParticipantSearched(const QString& address) const {
    const QString key = participantKey(address);
    // Presence of the key is what counts, not its value: a running lookup, an empty mark and a
    // found contact all answer true, while a failed lookup has left no entry.
    return m_participantWatchers.contains(key) || m_foundParticipants.contains(key);
}

VQX3ContactPtr VQX3ContactsDirectorySearch::foundParticipantContact(const QString& address) const {
    // Null while the lookup runs, and also when nobody was found or the address was never
    // searched.
    return m_foundParticipants.value(participantKey(address));
}

void VQX3ContactsDirectorySearch::searchContactsForActiveParticipants(const QStringList& addresses) {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@. { Called from: %@ }"), VQX3ContactsManager::ClassName,
                   QStringLiteral("searchContacstForActiveParticipants:"), manager().description());
    // Without a service or the permission the whole batch is dropped and nothing is recorded, so a
    // later call with the same addresses starts afresh.
    if (!manager().contactService() ||
        !KXCapability::isAllowed(manager().contactService()->networkSearchContactCapability())) {
        VQX3Log::error(QStringLiteral("[%@] Search contacts in QIB is not allowed. { Called from: %@ }"),
                       VQX3ContactsManager::ClassName, manager().description());
        return;
    }
    for (const auto& address : addresses) {
        const QString key = participantKey(address);
        // An empty key must not be stored, since the callbacks take an empty key to mean an
        // unknown watcher. The check also covers repeats within one list, because the first
        // occurrence is already in the map.
        if (key.isEmpty() || isParticipantSearched(key)) {
            continue;
        }
        auto watcher = std::make_shared<KXContactDataRetrievalWatcher>();
        watcher->addDelegate(manager().weak_from_this());
        // Registered before the search starts, so that a callback can find its address however
        // early it comes.
        m_participantWatchers.insert(key, watcher);
        manager().contactService()->searchContacts(address.trimmed(), KXContactSearchScope::All,
                                                   KXContactSearchLocation::Network, 1, 1, watcher);
    }
}

// Finds the address through the watcher, then either moves the participant to the found contacts
// or leaves an empty mark that prevents another search.
void VQX3ContactsDirectorySearch::dataRetrievalWatcherDidComplete(
    const std::shared_ptr<KXContactDataRetrievalWatcher>& watcher) {
    VQX3Log::debug(QStringLiteral("[%@] Data retrieval watcher %p did complete. { Called from: %@ }"),
                   VQX3ContactsManager::ClassName, static_cast<const void*>(watcher.get()), manager().description());
    // A reverse lookup by value, which gives an empty key for an unknown watcher. A null watcher
    // has to be refused separately, as it would match a "nobody found" entry.
    const QString key = m_participantWatchers.key(watcher);
    if (key.isEmpty() || !watcher) {
        VQX3Log::warn(QStringLiteral("[%@] Participant address not found. { Called from: %@ }"),
                      VQX3ContactsManager::ClassName, manager().description());
        return;
    }
    // An empty snapshot gives a null pointer here. The result is read before the watcher is
    // cancelled.
    const auto found = watcher->snapshot().value(0);
    watcher->cancel();
    if (found) {
        m_foundParticipants.insert(key, VQX3Contact::create(found, true, manager().contactsMessaging()));
        m_participantWatchers.remove(key);
        VQX3Log::debug(QStringLiteral("[%@] Added participant contact to dictionary. { Called from: %@ }"),
                       VQX3ContactsManager::ClassName, manager().description());
        // Called after both maps are up to date, so the handler can already fetch the new contact
        // with foundParticipantContact.
        if (m_participantContactFound) {
            m_participantContactFound();
        }
    } else {
        VQX3Log::warn(QStringLiteral("[%@] There is no contact for searched participant. { Called from: %@ }"),
                      VQX3ContactsManager::ClassName, manager().description());
        m_participantWatchers.insert(key, nullptr); // searched: nobody
    }
    VQX3Log::debug(QStringLiteral("[%@] Remove warcher from  dictionary. { Called from: %@ }"),
                   VQX3ContactsManager::ClassName, manager().description());
}

void VQX3ContactsDirectorySearch::dataRetrievalWatcherDidFailWithError(
    const std::shared_ptr<KXContactDataRetrievalWatcher>& watcher, const Error& error) {
    VQX3Log::error(QStringLiteral("[%@] Data retrieval watcher %p did fail with error: %@. { Called from: %@ }"),
                   VQX3ContactsManager::ClassName, static_cast<const void*>(watcher.get()), error.description(),
                   manager().description());
    const QString key = m_participantWatchers.key(watcher);
    // The null test is needed here too: a null watcher would match an empty mark, and the removal
    // below would then erase it.
    if (key.isEmpty() || !watcher) {
        VQX3Log::warn(QStringLiteral("[%@] Participant address not found. { Called from: %@ }"),
                      VQX3ContactsManager::ClassName, manager().description());
        return;
    }
    // The address may be searched again.
    VQX3Log::debug(QStringLiteral("[%@] Remove participant from  dictionary. { Called from: %@ }"),
                   VQX3ContactsManager::ClassName, manager().description());
    m_participantWatchers.remove(key);
}

// --- Search results shown in place of the list -------------------------------------------------

std::shared_ptr<VQX3ContactsSearchManagerDelegate> VQX3ContactsDirectorySearch::searchParty() {
    // The manager must be owned by a shared_ptr, otherwise shared_from_this throws. Starting and
    // cancelling a search both pass this same party.
    return manager().shared_from_this();
}

void VQX3ContactsDirectorySearch::searchPhrase(const QString& phrase) {
    manager().searchManager().searchPhrase(phrase, searchParty());
}

void VQX3ContactsDirectorySearch::enhancedSearch(const QString& name, const QString& location,
                                                 const QString& department) {
    manager().searchManager().enhancedSearch(name, location, department, searchParty());
}

void VQX3ContactsDirectorySearch::cancelSearch() { manager().searchManager().cancelSearchWithDelegate(searchParty()); }

// Empties the results only; the display source, the searching flags and the errors stay as they
// are.
void VQX3ContactsDirectorySearch::clearSearchResults() {
    m_localResults.clear();
    m_enterpriseResults.clear();
    if (const auto d = delegate()) {
        d->contactsListDidClearSearchResults();
    }
}

// Resets the enterprise results and error as well, so nothing from the previous search is shown
// beside the new one. The delegate is told at once, before there are results.
void VQX3ContactsDirectorySearch::contactsSearchManagerDidStartLocalSearch() {
    m_contactDisplaySource = 1;
    m_localSearchError.reset();
    m_enterpriseSearchError.reset();
    m_localResults.clear();
    m_enterpriseResults.clear();
    m_localSearching = true;
    if (const auto d = delegate()) {
        d->contactsListDidFinishLoading();
    }
}

void VQX3ContactsDirectorySearch::contactsSearchManagerDidStartEnterpriseSearch() { m_enterpriseSearching = true; }

// Touches only the local half of the state, and its enterprise counterpart only the other half, so
// the two answers may come in either order.
void VQX3ContactsDirectorySearch::contactsSearchManagerDidLoadLocalContacts(const QList<VQX3ContactPtr>& contacts,
                                                                            const std::optional<Error>& error) {
    m_contactDisplaySource = 1;
    m_localSearching = false;
    m_localSearchError = error;
    m_localResults = contacts;
    if (const auto d = delegate()) {
        d->contactsListDidFinishLoading();
    }
}

void VQX3ContactsDirectorySearch::contactsSearchManagerDidLoadEnterpriseContacts(const QList<VQX3ContactPtr>& contacts,
                                                                                 const std::optional<Error>& error) {
    m_contactDisplaySource = 1;
    m_enterpriseSearching = false;
    m_enterpriseSearchError = error;
    m_enterpriseResults = contacts;
    if (const auto d = delegate()) {
        d->contactsListDidFinishLoading();
    }
}

void VQX3ContactsDirectorySearch::contactsSearchManagerDidCancelSearch() {
    // The last results stay until the next search starts or they are cleared.
    m_contactDisplaySource = 0;
    m_localSearchError.reset();
    m_enterpriseSearchError.reset();
    m_localSearching = false;
    m_enterpriseSearching = false;
    if (const auto d = delegate()) {
        d->contactsListDidFinishLoading();
    }
}

VQX3ContactPtr VQX3ContactsDirectorySearch::contactAtIndex(qint64 row) const {
    if (m_contactDisplaySource == 0) {
        const QList<VQX3ContactPtr> sorted = manager().sortedContacts();
        return row >= 0 && row < sorted.size() ? sorted.at(row) : nullptr;
    }
    if (m_contactDisplaySource != 1) {
        return nullptr;
    }
    // With 3 local and 2 enterprise results, row 0 is a header, rows 1 to 3 are local, row 4 is a
    // header and rows 5 and 6 are enterprise, so row 5 gives enterprise index 5 - 3 - 2 = 0.
    const qint64 local = m_localResults.size();
    const qint64 enterprise = m_enterpriseResults.size();
    if (row >= 1 && row <= local) {
        return m_localResults.at(row - 1);
    }
    if (row >= local + 2 && row <= local + enterprise + 1) {
        return m_enterpriseResults.at(row - local - 2);
    }
    // Header rows return null without a message, and so does the row just past the end; in the
    // example above, logging starts at row 8.
    if (row > local + enterprise + 2) {
        VQX3Log::error(QStringLiteral("[%@] Invalid contact index: %ld. { Called from: %@ }"),
                       VQX3ContactsManager::ClassName, row, manager().description());
    }
    return nullptr;
}

// The cast holds because the manager derives from this class; it must not be used before the
// manager is constructed or once its destruction has begun.
VQX3ContactsManager& VQX3ContactsDirectorySearch::manager() { return static_cast<VQX3ContactsManager&>(*this); }

const VQX3ContactsManager& VQX3ContactsDirectorySearch::manager() const {
    return static_cast<const VQX3ContactsManager&>(*this);
}
