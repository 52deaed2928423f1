#pragma once

#include "KXContact.h"
#include "KXContactSearch.h"
#include "KXContactServiceDelegate.h"
#include "KXDirectoryConfiguration.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class KXContactGroup;
class KXDirectorySource;
struct KXDirectoryQuery;
class KXLocalAddressBook;
class AddressBookStore;

// The contact service of one signed-in user: the merged list of the local address
// book (a SQLite file of the user's data folder) and the user's enterprise contacts
// (kept by the server), searches of the enterprise directory (the deployment's, or
// an LDAP server), resolution of numbers and handles, and contact editing. Every
// answer and callback comes later on the main thread, never inside the call.
//
// The merged list keeps the local contacts first, then the enterprise ones, each in
// the order they were added: a new local contact is inserted in the middle of it,
// and the data sets report it at that position.
class KXContactService : public std::enable_shared_from_this<KXContactService> {
public:
    using AddHandler =
        std::function<void(const std::shared_ptr<KXContact>& contact, bool merged, const std::optional<Error>& error)>;
    using UpdateHandler =
        std::function<void(const std::shared_ptr<KXContact>& contact, const std::optional<Error>& error)>;
    using DeleteHandler = std::function<void(const std::optional<Error>& error)>;

    // The service of the user with that address; the address book at the given path
    // (the default one of the user's data folder when empty).
    static std::shared_ptr<KXContactService> create(const QString& userAddress, const QString& addressBookPath = {});
    ~KXContactService();
    KXContactService(const KXContactService&) = delete;
    KXContactService& operator=(const KXContactService&) = delete;

    void setDelegate(std::weak_ptr<KXContactServiceDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<KXContactServiceDelegate> delegate() const { return m_delegate.lock(); }

    // Loads both sources; each reports its end through the delegate.
    void start();
    bool serviceAvailable() const { return m_available; }
    QList<KXContactSourceType> availableContactSourceTypes() const;
    QSet<KXContactPhoneNumberType> supportedPhoneNumberTypes() const;
    QString userAddress() const { return m_userAddress; }

    void setDirectoryConfiguration(const KXDirectoryConfiguration& configuration);
    KXDirectoryConfiguration directoryConfiguration() const { return m_directoryConfiguration; }

    // --- Capabilities (all denied while the service is not available) ---
    std::shared_ptr<KXCapability> addContactCapability() const { return whileAvailable(); }
    std::shared_ptr<KXCapability> updateContactCapability() const { return whileAvailable(); }
    std::shared_ptr<KXCapability> deleteContactCapability() const { return whileAvailable(); }
    std::shared_ptr<KXCapability> favoriteContactsCapability() const { return whileAvailable(); }
    // Denied also while the deployment does not let users search the directory.
    std::shared_ptr<KXCapability> networkSearchContactCapability() const;
    std::shared_ptr<KXCapability> resolveEnterpriseContactsCapability() const { return whileAvailable(); }
    std::shared_ptr<KXCapability> networkContactSearchByNameCapability() const { return whileAvailable(); }
    std::shared_ptr<KXCapability> networkContactSearchByLocationCapability() const { return whileAvailable(); }
    std::shared_ptr<KXCapability> networkContactSearchByDepartmentCapability() const { return whileAvailable(); }
    std::shared_ptr<KXCapability> createContactGroupCapability() const { return whileAvailable(); }
    std::shared_ptr<KXCapability> deleteContactGroupCapability() const { return whileAvailable(); }
    int maxContactGroupNameLength() const;
    // How many contacts one group may hold.
    unsigned maxNumberOfContactsPerGroup() const;
    // How many groups the user may keep.
    unsigned maxNumberOfContactGroups() const;

    // --- The list ---
    // A retrieval of the contacts of a source (2: all); it completes later and its data
    // set then follows every change.
    std::shared_ptr<KXContactDataRetrieval> contactsForSource(KXContactSourceType source);
    QList<std::shared_ptr<KXContact>> allContacts() const { return m_contacts; }

    // --- Editing ---
    std::shared_ptr<KXEditableContact> createEditableContact() const;
    std::shared_ptr<KXEditableContact>
    createEditableContactFromContact(const std::shared_ptr<KXContact>& contact) const;
    // A new contact: into the local address book when the editable contact's target
    // source is Local, else into the user's enterprise list.
    void addContact(const std::shared_ptr<KXEditableContact>& contact, AddHandler handler);
    void updateContact(const std::shared_ptr<KXEditableContact>& contact, UpdateHandler handler);
    void deleteContact(const std::shared_ptr<KXContact>& contact, DeleteHandler handler);

    // --- Contact groups ---
    using ContactGroupWatcher = KXDataRetrievalWatcherOf<KXContactGroup>;
    using CreateGroupHandler =
        std::function<void(const std::shared_ptr<KXContactGroup>& group, const std::optional<Error>& error)>;
    // Fills the watcher with the user's groups and reports every later change as a
    // new snapshot.
    void retrieveContactGroupsWithWatcher(const std::shared_ptr<ContactGroupWatcher>& watcher);
    void createContactGroupWithName(const QString& name, const QList<std::shared_ptr<KXContact>>& members,
                                    CreateGroupHandler completionHandler);
    void deleteContactGroup(const std::shared_ptr<KXContactGroup>& group, DeleteHandler completionHandler);

    // The signed-in user's own directory entry, found by the user's address; later, on
    // the main thread, with an error when the directory fails or has no such entry.
    using SelfContactHandler =
        std::function<void(const std::shared_ptr<KXContact>& contact, const std::optional<Error>& error)>;
    void retrieveSelfContactWithCompletionHandler(SelfContactHandler handler);
    // The card the desktop's address book names as its user's ("me"), once the local
    // contacts are loaded; none when the address book names none.
    std::optional<KXContactData> addressBookSelfContact() const { return m_addressBookSelf; }
    // The people of a vCard text (one card or many) as new contacts of the local address
    // book, written in one transaction; later, on the main thread, the new contacts, or an
    // error and nothing written (KXErrorInvalidParameter for a text without a vCard).
    using ImportHandler =
        std::function<void(const QList<std::shared_ptr<KXContact>>& contacts, const std::optional<Error>& error)>;
    void importContactsFromVCards(const QString& text, ImportHandler handler);
    // The contacts as vCard 3.0 text, one card each, for other address books.
    static QString vCardsForContacts(const QList<std::shared_ptr<KXContact>>& contacts);
    // The region numbers are read in when searched for (the locale's while none is set).
    void setNumberRegion(const QString& region) { m_numberRegion = region; }
    // Contacts of the desktop's address books have ids with this start; they are read only.
    static bool isDesktopContactId(const QString& contactId) { return contactId.startsWith(QLatin1String("desktop-")); }

    // --- Searches ---
    void searchContacts(const QString& searchString, KXContactSearchScope scope, KXContactSearchLocation location,
                        int maxNumberOfResults, int maxChunkSize,
                        const std::shared_ptr<KXContactDataRetrievalWatcher>& watcher);
    void searchContacts(const KXContactSearchRequest& request,
                        const std::shared_ptr<KXContactDataRetrievalWatcher>& watcher);
    void resolveContacts(const std::shared_ptr<KXContactResolveContactsRequest>& request);

private:
    struct LiveRetrieval {
        std::weak_ptr<KXContactDataRetrieval> retrieval;
        KXContactSourceType source;
    };
    enum class Match { Name, Number, Handle, Any };

    KXContactService(QString userAddress, QString addressBookPath);
    std::shared_ptr<KXCapability> whileAvailable() const {
        return KXCapability::when(m_available, KXCapabilityDenialReason::InvalidState);
    }
    void finishLoading(KXContactSourceType source, const std::optional<Error>& error);
    static bool inSource(const KXContact& contact, KXContactSourceType source);
    int indexOfContact(const QString& contactId) const;
    void insertContact(const std::shared_ptr<KXContact>& contact);
    void insertContacts(const QList<std::shared_ptr<KXContact>>& contacts);
    void removeContact(const QString& contactId);
    // Tells the delegate of contacts added to or removed from the merged list.
    void reportContacts(bool added, const QList<std::shared_ptr<KXContact>>& contacts);
    void contactChanged(const QString& contactId, KXContactData data);
    template <class Each>
    void forEachLiveDataSet(Each each);
    // What a search of the local list reads: each contact's data as it stands (a change
    // replaces a contact's data whole, never in place), so that a worker can look
    // through it while the contacts change on the main thread.
    using LocalSearchEntry = std::shared_ptr<const KXContactData>;
    // The E.164 forms in region of the numbers read by the searches of one list: its
    // entries' numbers, and the last few numbers searched for.
    struct E164Forms {
        QString region;
        QHash<QString, QString> numbers;
        QHash<QString, QString> queries;
        static constexpr qsizetype QueriesKept = 16;
    };
    struct LocalSearchSnapshot {
        // Held by the workers too (data only: it may be let go on a worker).
        std::shared_ptr<const std::vector<LocalSearchEntry>> entries;
        // The contacts of the entries, in the same order: held and let go on the main
        // thread only.
        QList<std::shared_ptr<KXContact>> contacts;
        // What the searches looked through on the main thread have read (a short
        // list's, main thread only, let go with the snapshot).
        mutable E164Forms e164Forms;
    };
    using LocalSearchHandler = std::function<void(const QList<std::shared_ptr<KXContact>>& found)>;
    // Looks through the list (on a worker when long); the contacts found, in list order, at most max
    // (0 for all), later on the main thread: of the list as it was when asked.
    void searchLocal(const QString& text, Match match, int max, LocalSearchHandler done);
    // Lists longer than this are looked through on a worker.
    static constexpr std::size_t LocalSearchOnWorkerFrom = 1000;
    // The positions in the snapshot of the entries that match, in order (any thread).
    // With forms (of region), the E.164 forms are read from it and added to it.
    static std::vector<int> matchLocal(const std::vector<LocalSearchEntry>& entries, const QString& text, Match match,
                                       int max, const QString& region, E164Forms* forms = nullptr);
    std::shared_ptr<const LocalSearchSnapshot> localSearchSnapshot();
    // The merged list changed: what was made of it is made again when next needed.
    void listChanged();
    void
    searchDirectory(const KXDirectoryQuery& query,
                    std::function<void(const QList<std::shared_ptr<KXContact>>&, const std::optional<Error>&)> done);
    void deliver(const std::shared_ptr<KXContactDataRetrievalWatcher>& watcher,
                 const QList<std::shared_ptr<KXContact>>& contacts, const std::optional<Error>& error);
    void reportEnterpriseFailure(const Error& error);
    std::shared_ptr<KXContact> directoryContact(const KXContactData& data);

    friend class KXContactGroup;
    // The server's groups changed: the group objects follow, the watchers get a new
    // snapshot and each group's delegate hears of its member changes.
    void contactGroupsChanged();
    void answerGroupOperation(const QString& refused, std::function<void(const std::optional<Error>&)> handler);

    QString m_userAddress;
    QList<std::shared_ptr<KXContactGroup>> m_groups;
    std::vector<std::weak_ptr<ContactGroupWatcher>> m_groupWatchers;
    int m_groupListener = 0;
    bool m_groupsListed = false;
    std::unique_ptr<KXLocalAddressBook> m_addressBook;
    // The desktop's address books (Evolution Data Server where it runs), read with the
    // local address book.
    std::shared_ptr<AddressBookStore> m_desktopAddressBook;
    std::optional<KXContactData> m_addressBookSelf;
    QString m_numberRegion;
    std::unique_ptr<KXDirectorySource> m_directory;
    KXDirectoryConfiguration m_directoryConfiguration;
    std::weak_ptr<KXContactServiceDelegate> m_delegate;
    QList<std::shared_ptr<KXContact>> m_contacts;
    // The contacts of the enterprise list by their matching address (case-folded), the
    // first of the list for each: made when a directory answer first needs it after the
    // list changed (a directory answer of 50 people looked through 100,000 contacts for
    // each of them).
    QHash<QString, std::shared_ptr<KXContact>> m_enterpriseByAddress;
    bool m_enterpriseByAddressMade = false;
    // What local searches read of the list, made at the first search after it changed.
    std::shared_ptr<const LocalSearchSnapshot> m_localSearchSnapshot;
    int m_localCount = 0;
    std::vector<LiveRetrieval> m_retrievals;
    QHash<QString, std::weak_ptr<KXContact>> m_directoryContacts;
    bool m_started = false;
    bool m_available = false;
    bool m_localLoaded = false;
    bool m_enterpriseLoaded = false;
    bool m_enterpriseFailed = false;
    QSet<int> m_loadedSources;
    qint64 m_nextRequestId = 1;
};
