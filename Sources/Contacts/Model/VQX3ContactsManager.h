#pragma once

#include "VQX3Contact.h"
#include "VQX3ContactResolver.h"
#include "VQX3ContactsDirectorySearch.h"
#include "VQX3ContactsEditing.h"
#include "VQX3ContactsFavorites.h"
#include "VQX3ContactsGroupOperations.h"
#include "VQX3ContactsPresenceSubscriptions.h"
#include "VQX3DialableIndex.h"
#include "VQX3FavoriteContactsManager.h"
#include "VQX3MessagingAddressValidation.h"

#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "Sources/Core/VQX3CertificateError.h"
#include "Sources/Core/VQX3ContactNotifications.h"
#include "Sources/Core/VQX3MessagingNotifications.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ContactGroupManager;
class VQX3Config;
class VQX3ContactSearchManager;
class VQX3ContactsSession;
class VQX3ErrorPosting;
class VQX3UserDetailsProvider;
class VQXLXSDConfigurationData;

inline const QString VQX3ContactsManagerDidFinishContactsLoading =
    QStringLiteral("VQX3ContactsManagerDidFinishContactsLoading");
inline const QString VQX3ContactDeletedNotification = QStringLiteral("VQX3ContactDeletedNotification");
inline const QString VQX3ContactUpdatedNotification = QStringLiteral("VQX3ContactUpdatedNotification");
inline const QString VQX3ContactListDidChangeFilterNotification =
    QStringLiteral("VQX3ContactListDidChangeFilterNotification");
inline const QString VQX3ContactServiceDidChangeCapabilitiesNotification =
    QStringLiteral("VQX3ContactServiceDidChangeCapabilitiesNotification");
inline const QString VQX3ContactServiceDidBecomeAvailableNotification =
    QStringLiteral("VQX3ContactServiceDidBecomeAvailableNotification");

inline const QString VQX3ContactGroupRequiresContactEditionNotification =
    QStringLiteral("VQX3ContactGroupRequiresContactEditionNotification");
inline const QString VQX3ContactRequiringEditionKey = QStringLiteral("VQX3ContactRequiringEditionKey");
inline const QString VQX3ContactGroupContactEditionFinishedNotification =
    QStringLiteral("VQX3ContactGroupContactEditionFinishedNotification");
inline const QString VQX3DontShowAddLocalContactToFavoritesAlert =
    QStringLiteral("VQX3DontShowAddLocalContactToFavoritesAlert");
inline const QString VQX3DontShowAddLocalContactToGroupAlert =
    QStringLiteral("VQX3DontShowAddLocalContactToGroupAlert");

inline const QString VQX3ConfigDidChangeQIBAddressValidationNotification =
    QStringLiteral("VQX3ConfigDidChangeQIBAddressValidationNotification");

class ContactGroup;
class ObserverToken;

// The contact list of the main window.
class VQX3ContactsManagerDelegate {
public:
    virtual ~VQX3ContactsManagerDelegate() = default;
    virtual void contactsListDidFinishLoading() {}
    virtual void didAddContact() {}
    virtual void contactDidUpdate() {}
    virtual void didDeleteContact() {}
    virtual void contactsListDidClearSearchResults() {}
};

// The contacts hub of one sign-in: binds to the signed-in user's contact service,
// keeps one wrapper per contact of the service's merged list, position for position
// with its data set, shows it filtered and sorted, feeds the favorites, answers
// lookups through indexes that follow the list, resolves numbers and handles through
// the resolver and edits contacts. Main thread only.
class VQX3ContactsManager : public KXContactServiceDelegate,
                            public KXContactDataRetrievalDelegate,
                            public KXContactDataSetDelegate,
                            public VQX3ContactsDirectorySearch,
                            public VQX3ContactsFavorites,
                            public VQX3ContactsEditing,
                            public VQX3ContactsGroupOperations,
                            public VQX3ContactsPresenceSubscriptions,
                            public VQX3ContactResolverDelegate,
                            public std::enable_shared_from_this<VQX3ContactsManager> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ContactsManager");
    enum Filter : int { AllContacts = 0, EnterpriseContacts = 1, LocalContacts = 2 };
    // Error-center entries.
    static constexpr qint64 ContactServiceUnavailableEntry = 13;
    static constexpr qint64 LocalContactsProviderFailedEntry = 14;
    static constexpr qint64 EnterpriseContactsProviderFailedEntry = 15;
    inline static const QString ErrorDomain = QStringLiteral("VQX3ContactsManagerErrorDomain");
    enum ErrorCode : int { NotConnected = 1, NotAllowed = 2, NotSavable = 3, InvalidContact = 4, Cancelled = 5 };

    using ResolveHandler = VQX3ContactResolver::Handler;

    // The session answers the configuration the list reads; it owns the manager, so it is
    // held weakly. Without one (a test's list) the defaults are read.
    explicit VQX3ContactsManager(std::weak_ptr<VQX3ContactsSession> session = {});
    ~VQX3ContactsManager() override;
    VQX3ContactsManager(const VQX3ContactsManager&) = delete;
    VQX3ContactsManager& operator=(const VQX3ContactsManager&) = delete;

    // --- Binding and lifecycle ---
    // At sign-in the user's service, at sign-out none: everything of the previous user
    // (caches, searches, participant lookups) goes.
    void setContactService(const std::shared_ptr<KXContactService>& service);
    std::shared_ptr<KXContactService> contactService() const { return m_contactService; }
    // The messaging side of the session's sign-in, which every contact the list makes
    // is given.
    const std::shared_ptr<const VQX3ContactsMessaging>& contactsMessaging() const { return m_contactsMessaging; }
    // The user signs out: the service is taken away (as at setContactService with none)
    // and the contact list, told of it, shows no contacts.
    void endContactService();
    void clearContactList();
    bool doneLoadingAllSources() const { return m_doneLoadingAllSources; }
    std::shared_ptr<KXContactDataSet> dataSet() const { return m_dataSet; }
    void setDelegate(std::weak_ptr<VQX3ContactsManagerDelegate> delegate) { m_delegate = std::move(delegate); }

    // --- The list ---
    QList<VQX3ContactPtr> contacts() const { return m_contacts; }
    // Whether this very wrapper is one of the list's contacts.
    bool isListContact(const VQX3ContactPtr& contact) const;
    QList<VQX3ContactPtr> sortedContacts() const { return m_sortedContacts; }
    int contactsCount() const { return m_contacts.size(); }
    QList<VQX3ContactPtr> enterpriseContacts() const;
    int currentFilter() const { return m_currentFilter; }
    // Stores the filter and rebuilds the shown list; saved for the next start while the
    // filter menu is offered.
    void setCurrentFilter(int filter);
    // The filter menu is offered when local contacts are configured and the service is
    // up with its enterprise source.
    bool isContactsMenuAvailable() const;
    int contactsSortOrder() const { return m_sortOrder; }
    void setContactsSortOrder(int order);
    unsigned contactDisplayOrder() const { return m_displayOrder; }
    void setContactDisplayOrder(unsigned order);
    void reloadContacts();
    bool passesCurrentFilter(const VQX3Contact& contact) const;
    // The given contacts that pass the current filter, in their order.
    QList<VQX3ContactPtr> filteredContactsArrayFromArray(const QList<VQX3ContactPtr>& contacts) const;
    // Sorted by the sort string under the current sort order (collated, ignoring
    // case); contacts without one last; ties by the
    // contact's identity (its hash, then the text), so the order is total.
    QList<VQX3ContactPtr> sortedContactsArrayFromArray(const QList<VQX3ContactPtr>& contacts) const;
    VQX3FavoriteContactsManager& favoriteContacts() { return m_favorites; }
    const VQX3FavoriteContactsManager& favoriteContacts() const { return m_favorites; }
    ContactGroupManager& contactGroupManager() { return *m_groupManager; }
    VQX3ContactSearchManager& searchManager() { return *m_searchManager; }
    std::shared_ptr<VQX3ContactResolver> contactResolver();
    // The signed-in user's own details, over the bound service and the configured names.
    std::shared_ptr<VQX3UserDetailsProvider> userDetailsProvider() const { return m_userDetailsProvider; }

    // --- Lookup and resolution ---
    bool resolveContactAllowed() const;
    void resolveContact(const QString& address, unsigned scope, ResolveHandler handler);
    void retrieveContactNameWithAddress(const QString& address, std::function<void(const QString& name)> handler);
    VQX3ContactPtr contactForPhoneNumberAddress(const QString& address) const;
    // Endpoint kinds of a lookup: 1 call endpoints, 2 mail endpoints, 4 valid messaging
    // endpoints.
    enum EndpointTypeMask : unsigned { CallEndpointsMask = 1, MailEndpointsMask = 2, MessagingEndpointsMask = 4 };
    using EndpointMatcher = std::function<bool(const QString& address, const VQX3ContactEndpoint& endpoint)>;
    // The first list contact with an endpoint of the masked kinds that the test accepts.
    VQX3ContactPtr contactForAddress(const QString& address, unsigned endpointTypeMask,
                                     const EndpointMatcher& matcher) const;
    // Whether the test accepts one of the endpoints that has an address; NO without an
    // address or a test.
    static bool endpointsContainAddress(const QList<VQX3ContactEndpoint>& endpoints, const QString& address,
                                        const EndpointMatcher& matcher);
    VQX3ContactPtr wrappedContactContainingContact(const std::shared_ptr<KXContact>& contact) const;
    VQX3ContactPtr localContactMatchedToContact(const std::shared_ptr<KXContact>& contact) const;
    // With the flag, the contact and each candidate are written to the debug log
    // (confidential form) as they are compared.
    VQX3ContactPtr lorimelContactMatchingContact(const VQX3ContactPtr& contact, bool shouldLogDebugInfo = false) const;
    VQX3ContactPtr contactForParticipant(const QString& address, const QString& displayName) const;
    VQX3ContactPtr vqx3ContactForKXContact(const std::shared_ptr<KXContact>& contact, bool enterpriseSearchResult);

    // Where the directory's certificate errors are filed: the device-services server when
    // the client library's configuration has it switched on with a server and a port,
    // else the presence server.
    VQX3CertificateErrorSource certificateErrorSource() const;
    // The session's error centre; posts go nowhere without a session.
    VQX3ErrorPosting& errorPosts() const;

    // KXContactServiceDelegate
    void contactServiceAvailable(const std::shared_ptr<KXContactService>& service) override;
    void contactServiceUnavailable(const std::shared_ptr<KXContactService>& service) override;
    void contactServiceProviderForSourceTypeDidFailWithError(const std::shared_ptr<KXContactService>& service,
                                                             KXContactSourceType source, const Error& error) override;
    void contactServiceDidReloadData(const std::shared_ptr<KXContactService>& service) override;
    void contactServiceDidChangeCapabilities(const std::shared_ptr<KXContactService>& service) override;
    void contactServiceLoadContactsCompleteForSource(const std::shared_ptr<KXContactService>& service,
                                                     KXContactSourceType source, bool doneLoadingAllSources) override;
    void contactServiceLoadContactsFailedWithErrorForSource(const std::shared_ptr<KXContactService>& service,
                                                            const Error& error, KXContactSourceType source,
                                                            bool doneLoadingAllSources) override;
    void contactServiceDidAddContacts(const std::shared_ptr<KXContactService>& service,
                                      const QList<std::shared_ptr<KXContact>>& contacts) override;
    void contactServiceDidDeleteContacts(const std::shared_ptr<KXContactService>& service,
                                         const QList<std::shared_ptr<KXContact>>& contacts) override;
    void contactServiceDidAddContactGroups(const std::shared_ptr<KXContactService>& service,
                                           const QList<std::shared_ptr<KXContactGroup>>& groups) override;
    void contactServiceDidDeleteContactGroups(const std::shared_ptr<KXContactService>& service,
                                              const QList<std::shared_ptr<KXContactGroup>>& groups) override;
    void contactServiceLoadContactGroupsFailedWithErrorForSource(const std::shared_ptr<KXContactService>&, const Error&,
                                                                 KXContactSourceType) override {}
    // KXContactDataRetrievalDelegate
    void dataRetrievalDidUpdateProgress(const std::shared_ptr<KXContactDataRetrieval>& retrieval,
                                        unsigned long retrievedCount, unsigned long totalCount) override;
    void dataRetrievalDidComplete(const std::shared_ptr<KXContactDataRetrieval>& retrieval) override;
    void dataRetrievalDidFailWithError(const std::shared_ptr<KXContactDataRetrieval>& retrieval,
                                       const Error& error) override;
    // KXContactDataSetDelegate
    void dataSetDidChange(const std::shared_ptr<KXContactDataSet>& dataSet, KXDataSetChangeType changeType,
                          const QList<int>& indexes) override;
    void dataSetInvalidated(const std::shared_ptr<KXContactDataSet>& dataSet) override;
    // VQX3ContactResolverDelegate
    VQX3ContactPtr
    contactResolverDidRequestContactForBestContactMatch(VQX3ContactResolver& resolver,
                                                        const std::shared_ptr<KXContact>& contact) override;

    QString description() const;
    // The log names of a filter, a sort order and a display source ("Unknown" for other values).
    static QString stringWithContactsFilter(int filter);
    static QString stringWithContactsSortOrder(int order);
    static QString stringWithContactsDisplaySource(int source);
    static Error makeError(ErrorCode code, const QString& description);
    // Where the resolver looks (0 the local cache, 1 the network, 2 all) for the configured
    // contact matching and whether network search is allowed.
    static unsigned resolverSearchLocation(unsigned configured, bool networkSearchAllowed);
    // A capability as failure texts name it: whether it is allowed and the denial reason.
    static QString capabilityDescription(const std::shared_ptr<KXCapability>& capability);
    // The region the user's numbers are read in: that of the provisioned dialing rules'
    // country code, else the locale's.
    QString numberRegion() const;

private:
    // The session's client library's configuration data, and its current configuration.
    std::shared_ptr<VQXLXSDConfigurationData> configurationData() const;
    static std::shared_ptr<VQXLXSDConfigurationData>
    configurationDataOf(const std::weak_ptr<VQX3ContactsSession>& session);
    static QString numberRegionOf(const std::weak_ptr<VQX3ContactsSession>& session);
    std::shared_ptr<VQX3Config> currentConfig() const;
    void retrieveContactsFromAllSources(bool doneLoadingAllSources);
    // The data set's changes at their positions: after the change for an addition, before
    // it for a deletion.
    void dataSetDidAddContacts(const std::shared_ptr<KXContactDataSet>& dataSet, const QList<int>& indexes);
    void dataSetDidDeleteContacts(const std::shared_ptr<KXContactDataSet>& dataSet, const QList<int>& indexes);
    void dataSetDidUpdateContacts(const std::shared_ptr<KXContactDataSet>& dataSet, const QList<int>& indexes);
    void rebuildSortedContacts();
    void reportContactCounts() const;
    void forgetAnswersFoundWithoutTheList();
    void invalidateIndexes() const {
        m_indexesValid = false;
        m_idIndexValid = false;
        m_numbersIndexValid = false;
    }
    void buildIndexes() const;
    // The contacts by identifier alone (what a directory answer's people are matched
    // against): the numbers' and addresses' keys are not worked out for it.
    void buildIdIndex() const;
    // The contacts by their valid numbers in E.164 form, read in the user's region: built
    // when a number is first looked up that no contact has digit for digit.
    void buildNumbersIndex() const;
    void indexNumbers(const VQX3ContactPtr& contact, int position) const;
    void indexRemoveNumbers(const VQX3ContactPtr& contact);
    void indexKeys(const VQX3ContactPtr& contact, int position) const;
    // Incremental upkeep of the indexes (when built) and of the shown list.
    void indexAdd(const VQX3ContactPtr& contact, int position);
    void indexRemove(const VQX3ContactPtr& contact);
    void sortedInsert(const VQX3ContactPtr& contact);
    void updateSearchLocation();
    std::shared_ptr<VQX3ContactsManagerDelegate> delegate() const override { return m_delegate.lock(); }
    // The saved filter, where the filter menu is offered.
    void restoreSavedFilter();
    // The shown list is built anew when the test changes.
    void setCurrentPredicate(int predicate);
    std::vector<ObserverToken> m_observers;
    const std::weak_ptr<VQX3ContactsSession> m_session;
    const std::shared_ptr<const VQX3ContactsMessaging> m_contactsMessaging;

    std::shared_ptr<KXContactService> m_contactService;
    bool m_doneLoadingAllSources = false;
    std::shared_ptr<KXContactDataRetrieval> m_dataRetrieval;
    std::shared_ptr<KXContactDataSet> m_dataSet;
    QList<VQX3ContactPtr> m_contacts;
    QList<VQX3ContactPtr> m_sortedContacts;
    int m_currentFilter = AllContacts;
    // The filter whose test the shown list passes: one of the three (a stored filter of
    // any other value leaves it as it was).
    int m_currentPredicate = AllContacts;
    int m_sortOrder = VQX3Contact::ByFirstName;
    unsigned m_displayOrder = VQX3Contact::FirstNameFirst;
    std::weak_ptr<VQX3ContactsManagerDelegate> m_delegate;
    VQX3FavoriteContactsManager m_favorites;
    std::unique_ptr<ContactGroupManager> m_groupManager;
    std::unique_ptr<VQX3ContactSearchManager> m_searchManager;
    std::shared_ptr<VQX3QuickSearchCache> m_quickSearchCache;
    std::shared_ptr<VQX3ContactResolver> m_resolver;
    std::shared_ptr<VQX3UserDetailsProvider> m_userDetailsProvider;
    void replaceUserDetailsProvider();
    // The collator of the list's sort keys (the contacts keep theirs until reload).
    std::unique_ptr<VQX3ContactCollator> m_collator;

    // Indexes over m_contacts, rebuilt on first use after a change.
    mutable bool m_indexesValid = false;
    // m_byContactId is valid (always when m_indexesValid).
    mutable bool m_idIndexValid = false;
    mutable VQX3DialableIndex m_byDialable;
    mutable QHash<QString, VQX3ContactPtr> m_byContactId;
    mutable QHash<QString, VQX3ContactPtr> m_byUniqueAddress;
    // How many indexed contacts have each number and unique address, and the keys each
    // contact was indexed under (its fields may change before it leaves).
    struct IndexedKeys {
        QString id;
        VQX3DialableNumbers numbers;
        QString unique;
    };
    mutable QHash<VQX3DialableKey, int> m_numberCounts;
    mutable QHash<QString, int> m_uniqueCounts;
    mutable QHash<const VQX3Contact*, IndexedKeys> m_indexedKeys;
    mutable bool m_numbersIndexValid = false;
    mutable QString m_numbersIndexRegion;
    mutable QHash<QString, VQX3ContactPtr> m_byNumber;
    mutable QHash<QString, int> m_e164Counts;
    mutable QHash<const VQX3Contact*, QStringList> m_e164Keys;
};
