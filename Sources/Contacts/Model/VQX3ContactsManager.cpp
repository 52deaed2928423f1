/*
 * Keeps the contact list in step with the contact service bound to the manager: m_contacts mirrors
 * the service's data set position by position, and m_sortedContacts is the filtered and sorted
 * copy taken from it. setContactService binds a service; once its sources have reported, the
 * finished retrieval fills the list, and later data set changes are applied contact by contact.
 * Lookups by number, unique address and identifier go through indexes built on first need and
 * adjusted with each change. A new filter or a reload makes the sorted copy again. The manager
 * must be owned by a shared_ptr, because it registers itself through shared_from_this and
 * weak_from_this.
 */
#include "VQX3ContactsManager.h"

#include "ContactGroup.h"
#include "VQX3ContactSearchManager.h"
#include "VQX3ContactLogger.h"
#include "VQX3KXDescriptions.h"
#include "VQX3QuickSearchContact.h"
#include "VQX3QuickSearchCache.h"
#include "VQX3UserDetailsProvider.h"

#include "Sources/Contacts/Presence/VQX3PresenceManager.h"
#include "Sources/Contacts/VQX3ContactsSession.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/PhoneNumbers/PhoneNumbers.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLUserDefaultsUtil.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Platform/VornuKexcore/Contacts/KXContactGroup.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Core/VQX3ErrorTranslator.h"
#include "Sources/Core/VQX3LoggedOperation.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Core/VQX3ValueToString.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"

#include "Sources/Core/VQX3AlertService.h"
#include "Platform/Foundation/Localization.h"
#include "Sources/Core/VQX3EndpointAddressParser.h"
#include "Sources/Core/VQX3ErrorCenter.h"
#include "Sources/Core/VQX3ErrorPosting.h"
#include "Sources/Support/VQX3NSString.h"

#include <QLocale>

#include <algorithm>

namespace {

QString managerContactId(const VQX3Contact& contact) { return contact.contactId(); }

// Favorites of the same rank follow the list's order: by the list's own collation keys
// (made once per contact and shared with the list), those without a sort string last.
VQX3ContactsUtilities::Comparator managerFavoritesComparator(int order,
                                                             const std::unique_ptr<VQX3ContactCollator>& collator) {
    // The collator is captured by reference to the owning pointer, not to the object, so the
    // comparator goes on working after reloadContacts puts a new collator in place. That pointer
    // must outlive the comparator. The order is captured by value, which is why a new sort order
    // needs a new comparator.
    return [order, &collator](const VQX3Contact& a, const VQX3Contact& b) {
        const auto keyA = a.sortKeyForSortOrder(order, *collator);
        const auto keyB = b.sortKeyForSortOrder(order, *collator);
        if ((keyA.key != nullptr) != (keyB.key != nullptr)) {
            return keyA.key ? -1 : 1;
        }
        // Two contacts without a sort string compare as equal here; the test above has already
        // dealt with the case where just one of them lacks it.
        return keyA.key ? VQX3ContactSortKey::compare(keyA.prefix, *keyA.key, keyB.prefix, *keyB.key) : 0;
    };
}

// The messaging service as the messaging side announced it (through its validation).
QString managerMessagingServiceDescription(const VQX3MessagingAddressValidation* validation) {
    if (!validation) {
        return QStringLiteral("(null)");
    }
    return cocoaFormat(QStringLiteral("%p { serviceAvailable=%d }"), static_cast<const void*>(validation),
                       validation->serviceAvailable());
}

} // namespace

// The messaging helper gets a function that looks up the session's validation at each call instead
// of the validation itself, so a validation the session exchanges later is picked up. It holds the
// session weakly and yields null once the session is gone.
VQX3ContactsManager::VQX3ContactsManager(std::weak_ptr<VQX3ContactsSession> session)
    : m_session(std::move(session)), m_contactsMessaging(std::make_shared<VQX3ContactsMessaging>(
                                         [session = m_session]() -> std::shared_ptr<VQX3MessagingAddressValidation> {
                                             const auto current = session.lock();
                                             return current ? current->messagingAddressValidation() : nullptr;
                                         })),
      m_groupManager(std::make_unique<ContactGroupManager>(this)),
      m_searchManager(std::make_unique<VQX3ContactSearchManager>(*this)),
      m_quickSearchCache(std::make_shared<VQX3QuickSearchCache>()),
      m_userDetailsProvider(std::make_shared<VQX3UserDetailsProvider>()),
      m_collator(std::make_unique<VQX3ContactCollator>(QLocale())) {
    // The configured display and sort order (out-of-range values as the defaults).
    if (const auto config = currentConfig()) {
        m_displayOrder = config->contacts().contactDisplayOrder() == VQX3Contact::LastNameFirst
                             ? VQX3Contact::LastNameFirst
                             : VQX3Contact::FirstNameFirst;
        m_sortOrder = config->contacts().contactSortOrder() == VQX3Contact::ByLastName ? VQX3Contact::ByLastName
                                                                                       : VQX3Contact::ByFirstName;
    }
    // Set after the configuration has been read, since the comparator copies m_sortOrder at this
    // moment.
    m_favorites.setAdditionalComparator(managerFavoritesComparator(m_sortOrder, m_collator));
    // The messaging side's changes that call for the addresses to be checked again.
    auto& center = NotificationCenter::defaultCenter();
    // Reads m_sortedContacts when it runs, not when it is made, so each notification checks the
    // list as it stands then. The handlers hold a bare this, so the registrations in m_observers
    // must not outlast the manager.
    const auto shownList = [this] { validateContactsMessagingAddresses(m_sortedContacts); };
    m_observers.push_back(center.addObserver(
        VQX3MessagingManagerDidChangeProviderAvailability,
        [this, shownList](const Notification& notification) {
            // An announcement that carries no validation leaves the last known one in place; the
            // shown list is checked again in both cases.
            if (const auto validation = notification.object.value<std::shared_ptr<VQX3MessagingAddressValidation>>()) {
                m_messagingValidation = validation;
            }
            VQX3Log::info(QStringLiteral("[%@] Received notification with updated messaging service %@. Validating "
                                         "all messaging addresses. { Called from: %@ }"),
                          ClassName, managerMessagingServiceDescription(m_messagingValidation.get()), description());
            shownList();
        },
        this));
    for (const auto& [name, method] : {std::pair{VQX3ConfigDidChangeQIBAddressValidationNotification,
                                                 QStringLiteral("didChangeMessagingValidationConfig:")},
                                       std::pair{VQX3MessagingServiceDidChangeRoutableDomainsNotification,
                                                 QStringLiteral("didChangeMessagingRoutableDomains:")}}) {
        // The method name is copied into the handler because the pair it comes from ends with the
        // loop, long before the notification arrives. Unlike the availability handler above, this
        // one also checks the enterprise search results.
        m_observers.push_back(center.addObserver(
            name,
            [this, shownList, method = method](const Notification&) {
                VQX3LoggedOperation::logCalledMethod(*this, method);
                shownList();
                validateContactsMessagingAddresses(m_enterpriseResults);
            },
            this));
    }
    // A presence service that comes up (again) has no subscriptions of the list yet.
    m_observers.push_back(center.addObserver(
        VQX3PresenceManager::DidBecomeAvailableNotification,
        [this](const Notification&) { subscribeContactsForTheirPresence(); }, this));
    VQX3Log::debug(QStringLiteral("[%@] Contacts manager has been created. { Called from: %@ }"), ClassName,
                   description());
}

VQX3ContactsManager::~VQX3ContactsManager() {
    VQX3Log::debug(QStringLiteral("[%@] Contacts manager will be removed. { Called from: %@ }"), ClassName,
                   description());
    // Watchers may have work under way that would report to a manager that no longer exists, so
    // they are cancelled first.
    for (const auto& watcher : std::as_const(m_participantWatchers)) {
        if (watcher) {
            watcher->cancel();
        }
    }
    // Only a delegate that is still this manager is taken off; one that has been set in its place
    // since then keeps its connection.
    if (m_contactService && m_contactService->delegate().get() == this) {
        m_contactService->setDelegate({});
    }
    if (m_dataRetrieval) {
        m_dataRetrieval->cancel();
    }
}

QString VQX3ContactsManager::capabilityDescription(const std::shared_ptr<KXCapability>& capability) {
    if (!capability) {
        return QStringLiteral("(null)");
    }
    return cocoaFormat(QStringLiteral("KXCapability { allowed=%@, denialReason=%@ }"),
                       capability->allowed() ? QStringLiteral("YES") : QStringLiteral("NO"),
                       VQX3ValueToString::stringWithKXCapabilityDenialReason(int(capability->denialReason())));
}

Error VQX3ContactsManager::makeError(ErrorCode code, const QString& description) {
    return Error(ErrorDomain, code, description);
}

QString VQX3ContactsManager::description() const {
    return cocoaFormat(QStringLiteral("%@=%p { count=%ld, service=%p }"), ClassName, static_cast<const void*>(this),
                       qint64(m_contacts.size()), static_cast<const void*>(m_contactService.get()));
}

std::shared_ptr<VQX3ContactResolver> VQX3ContactsManager::contactResolver() {
    // Made on first use and not in the constructor, where weak_from_this() would still be empty.
    // The resolver shares m_quickSearchCache with the manager, so what the manager removes or
    // clears there is gone for the resolver too.
    if (!m_resolver) {
        m_resolver = std::make_shared<VQX3ContactResolver>(weak_from_this(), m_quickSearchCache);
    }
    return m_resolver;
}

// --- Binding and loading ---------------------------------------------------------------

void VQX3ContactsManager::setContactService(const std::shared_ptr<KXContactService>& service) {
    // Binding the same service again does nothing, so the loaded list, the searches and the filter
    // survive a repeated call.
    if (service == m_contactService) {
        return;
    }
    VQX3Log::info(QStringLiteral("[%@] Contact service did change from %@ to %@. { Called from: %@ }"), ClassName,
                  VQX3KXDescriptions::description(m_contactService), VQX3KXDescriptions::description(service),
                  description());
    if (m_contactService) {
        m_contactService->setDelegate({});
        // With the flag down, resolveContactAllowed goes by the new service's capability until all
        // of its sources have reported.
        m_doneLoadingAllSources = false;
    }
    // Nothing of the previous user stays: retrieval, searches, groups and caches.
    if (m_dataRetrieval) {
        // The retrieval and the data set are let go before the list is cleared. From then on
        // dataSetDidChange ignores a late change of the old data set, because it no longer equals
        // m_dataSet.
        m_dataRetrieval->cancel();
        m_dataRetrieval->removeDelegate(shared_from_this());
        m_dataRetrieval.reset();
    }
    if (m_dataSet) {
        m_dataSet->removeDelegate(shared_from_this());
        m_dataSet.reset();
    }
    clearParticipantSearches();
    m_contactDisplaySource = 0;
    m_localSearching = m_enterpriseSearching = false;
    m_localSearchError.reset();
    m_enterpriseSearchError.reset();
    m_localResults.clear();
    m_enterpriseResults.clear();
    // The previous user's contacts are not shown to the next one, nor after sign-out
    // (the filter then follows the new service, or none).
    m_contactService = service;
    // An empty list skips the clearing, and with it the reset of the filter that clearContactList
    // makes.
    if (!m_contacts.isEmpty()) {
        clearContactList();
    }
    if (service) {
        service->setDelegate(weak_from_this());
    }
    // The group manager, the search manager, the user details and the resolver are rebound last.
    // The final two steps read m_contactService themselves, so they have to follow its assignment.
    m_groupManager->setContactService(service);
    m_groupManager->refreshGroups();
    m_searchManager->setContactService(service);
    replaceUserDetailsProvider();
    updateSearchLocation();
}

void VQX3ContactsManager::endContactService() {
    // The delegate is told after the clearing, so it finds an empty list. It is told even when no
    // service was bound and the call above returned at once.
    setContactService(nullptr);
    if (const auto d = delegate()) {
        d->contactsListDidFinishLoading();
    }
}

VQX3ErrorPosting& VQX3ContactsManager::errorPosts() const {
    const auto session = m_session.lock();
    // Without a session the posts go to a stand-by object, so callers can post without testing for
    // one. The reference belongs to the session and must not be kept beyond the current call.
    return session ? session->errorPosts() : droppedErrorPosts();
}

std::shared_ptr<VQXLXSDConfigurationData> VQX3ContactsManager::configurationData() const {
    return configurationDataOf(m_session);
}

// Walks from the session over the client to its configuration manager and yields null at the first
// link that is missing, so callers have a single result to test.
std::shared_ptr<VQXLXSDConfigurationData>
VQX3ContactsManager::configurationDataOf(const std::weak_ptr<VQX3ContactsSession>& source) {
    const auto session = source.lock();
    const auto client = session ? session->client() : nullptr;
    const auto manager = client ? client->configurationManager() : nullptr;
    return manager ? manager->configurationData() : nullptr;
}

// Null when the session or its factory is gone; each caller then falls back to its own default,
// such as first name first for the display order.
std::shared_ptr<VQX3Config> VQX3ContactsManager::currentConfig() const {
    const auto session = m_session.lock();
    const auto factory = session ? session->configFactory() : nullptr;
    return factory ? factory->currentConfig() : nullptr;
}

void VQX3ContactsManager::replaceUserDetailsProvider() {
    // The names the client library's configuration gives, where they are switched on.
    QString sso;
    QString sip;
    // Both names stay empty when there is no configuration data or the matching switch is off, so
    // a user name configured for a disabled sign-in is not handed on.
    if (const auto data = configurationData()) {
        if (data->valueForKeyPath(QStringLiteral("unifiedLoginConfiguration.ssoEnabled")).toBool()) {
            sso = data->valueForKeyPath(QStringLiteral("unifiedLoginConfiguration.ssoUserId")).toString();
        }
        if (data->valueForKeyPath(QStringLiteral("sipConfiguration.sipEnabled")).toBool()) {
            sip = data->valueForKeyPath(QStringLiteral("sipConfiguration.sipUsername")).toString();
        }
    }
    // There is a provider in either case, an empty one when no service is bound. The region
    // function captures the weak session and not the manager, so the provider neither keeps the
    // manager alive nor depends on it.
    m_userDetailsProvider = m_contactService
                                ? std::make_shared<VQX3UserDetailsProvider>(
                                      m_contactService, VQXLUserDefaultsUtil::configurationEmailAddress(), sso, sip,
                                      m_displayOrder, [session = m_session] { return numberRegionOf(session); })
                                : std::make_shared<VQX3UserDetailsProvider>();
}

// Turns the configured location into the resolver's own numbering, lowered to the local cache
// where the network may not be searched. For example, 3 becomes 1 (network only) when network
// search is allowed and 0 when it is not, while 2 is 0 in either case.
unsigned VQX3ContactsManager::resolverSearchLocation(unsigned configured, bool networkSearchAllowed) {
    // 0 the local cache, 1 the network, 2 all.
    switch (configured) {
    case 0:
    case 1:
        return networkSearchAllowed ? 2 : 0;
    case 2:
        return 0;
    case 3:
        return networkSearchAllowed ? 1 : 0;
    default:
        // Reached by values above 3, which give 2 whatever networkSearchAllowed says.
        return 2;
    }
}

void VQX3ContactsManager::updateSearchLocation() {
    const auto data = configurationData();
    // Missing configuration data, or a value that is not a number, counts as 0. With network
    // search allowed that gives 2 (all); without a service, network is false and it gives 0 (local
    // cache).
    const unsigned configured =
        data ? data->valueForKeyPath(QStringLiteral("vornuKexcoreConfiguration.contactMatchingSearchLocation")).toUInt()
             : 0;
    const bool network =
        m_contactService && KXCapability::isAllowed(m_contactService->networkSearchContactCapability());
    // Run again whenever the service or its capabilities change, because the network permission is
    // worked out here once and handed over as a fixed location.
    contactResolver()->configureWithContactService(m_contactService, resolverSearchLocation(configured, network));
}

void VQX3ContactsManager::clearContactList() {
    VQX3Log::info(QStringLiteral("[%@] Clearing contacts list. { Called from: %@ }"), ClassName, description());
    // Cache entries and presence subscriptions are given up contact by contact while the list
    // still names them; after the clear below there would be nothing left to go through.
    for (const auto& contact : std::as_const(m_contacts)) {
        m_quickSearchCache->removeContact(contact);
        contact->unsubscribeFromPresence();
    }
    m_contacts.clear();
    m_sortedContacts.clear();
    invalidateIndexes();
    m_favorites.removeAllContacts();
    // Comes last because a changed filter makes reloadContacts run, and that rebuilds the shown
    // list from m_contacts, which must be empty by then. Where the filter menu is not offered the
    // filter goes back to all contacts.
    setCurrentFilter(isContactsMenuAvailable() ? VQX3ListDefaults::selectedContactFilter() : int(AllContacts));
}

void VQX3ContactsManager::contactServiceLoadContactsCompleteForSource(const std::shared_ptr<KXContactService>& service,
                                                                      KXContactSourceType source, bool done) {
    VQX3Log::info(
        QStringLiteral("[%@] Contact service %@ - Load contacts for source type %@. Done loading all sources: "
                       "%@. { Called from: %@ }"),
        ClassName, VQX3KXDescriptions::description(service),
        VQX3ValueToString::stringWithKXContactSourceType(int(source)),
        done ? QStringLiteral("YES") : QStringLiteral("NO"), description());
    // A service that has been replaced may still report; its message is logged but starts nothing.
    if (service == m_contactService) {
        retrieveContactsFromAllSources(done);
    }
}

void VQX3ContactsManager::contactServiceLoadContactsFailedWithErrorForSource(
    const std::shared_ptr<KXContactService>& service, const Error& error, KXContactSourceType source, bool done) {
    VQX3Log::error(QStringLiteral("[%@] Contact service %@ - Load contacts for source type %@ did fail with error: %@. "
                                  "Done loading all sources: %@. { Called from: %@ }"),
                   ClassName, VQX3KXDescriptions::description(service),
                   VQX3ValueToString::stringWithKXContactSourceType(int(source)), error.description(),
                   done ? QStringLiteral("YES") : QStringLiteral("NO"), description());
    // A source that failed still counts towards the end of loading: when it was the last one, the
    // contacts of the sources that did load are retrieved.
    if (service == m_contactService) {
        retrieveContactsFromAllSources(done);
    }
}

void VQX3ContactsManager::retrieveContactsFromAllSources(bool done) {
    // Nothing is fetched until the last source has reported, and then the contacts of all sources
    // are fetched together.
    if (!done || !m_contactService) {
        return;
    }
    const auto self = shared_from_this();
    // Loading can finish more than once for the same service. The earlier retrieval and data set
    // are detached first, so that their late messages do not reach the list that is about to be
    // filled again.
    if (m_dataRetrieval) {
        VQX3Log::info(QStringLiteral("[%@] Removing existing contacts. { Called from: %@ }"), ClassName, description());
        m_dataRetrieval->cancel();
        m_dataRetrieval->removeDelegate(self);
        if (m_dataSet) {
            m_dataSet->removeDelegate(self);
            m_dataSet.reset();
        }
        // m_sortedContacts is not touched here; it keeps its last state until
        // rebuildSortedContacts runs next, normally when the new retrieval completes.
        m_contacts.clear();
        invalidateIndexes();
        m_favorites.removeAllContacts();
        m_quickSearchCache->clear();
        NotificationCenter::defaultCenter().post(VQX3ContactServiceDidChangeCapabilitiesNotification);
    }
    // Set before the delegate is added below, since dataRetrievalDidComplete reports the counts,
    // restores the filter and tells the delegate only with this flag up.
    m_doneLoadingAllSources = true;
    VQX3Log::info(QStringLiteral("[%@] Retrieving contacts from service %@. { Called from: %@ }"), ClassName,
                  VQX3KXDescriptions::description(m_contactService), description());
    const auto retrieval = m_contactService->contactsForSource(KXContactSourceType::All);
    if (retrieval != m_dataRetrieval) {
        VQX3Log::info(QStringLiteral("[%@] Data retrieval did change from %@ to %@. { Called from: %@ }"), ClassName,
                      VQX3KXDescriptions::description(m_dataRetrieval), VQX3KXDescriptions::description(retrieval),
                      description());
    }
    // Stored before addDelegate, because dataRetrievalDidComplete recognises the current retrieval
    // by comparing it with this member.
    m_dataRetrieval = retrieval;
    if (m_dataRetrieval) {
        m_dataRetrieval->addDelegate(self);
    }
}

void VQX3ContactsManager::contactServiceDidAddContacts(const std::shared_ptr<KXContactService>& service,
                                                       const QList<std::shared_ptr<KXContact>>& contacts) {
    // The list follows the data set; this is only told.
    VQX3Log::info(QStringLiteral("[%@] Contact service %@ did add %ld contacts. { Called from: %@ }"), ClassName,
                  VQX3KXDescriptions::description(service), qint64(contacts.size()), description());
}

void VQX3ContactsManager::contactServiceDidDeleteContacts(const std::shared_ptr<KXContactService>& service,
                                                          const QList<std::shared_ptr<KXContact>>& contacts) {
    VQX3Log::info(QStringLiteral("[%@] Contact service %@ did delete %ld contacts. { Called from: %@ }"), ClassName,
                  VQX3KXDescriptions::description(service), qint64(contacts.size()), description());
}

namespace {

// Groups as the log shows them: their names only in confidential form.
QString managerGroupsDescription(const QList<std::shared_ptr<KXContactGroup>>& groups) {
    QStringList described;
    for (const auto& group : groups) {
        described << (group ? cocoaFormat(QStringLiteral("KXContactGroup=%p { name='%@' }"),
                                          static_cast<const void*>(group.get()),
                                          VQX3NSString::encodeConfidentialDataWithDefaultMethod(group->name()))
                            : QStringLiteral("(null)"));
    }
    return QLatin1Char('[') + described.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

void VQX3ContactsManager::contactServiceDidAddContactGroups(const std::shared_ptr<KXContactService>& service,
                                                            const QList<std::shared_ptr<KXContactGroup>>& groups) {
    VQX3Log::info(QStringLiteral("[%@] Contact service %@ didAddContactGroups %@. { Called from: %@ }"), ClassName,
                  VQX3KXDescriptions::description(service), managerGroupsDescription(groups), description());
    m_groupManager->didAddContactGroups();
}

void VQX3ContactsManager::contactServiceDidDeleteContactGroups(const std::shared_ptr<KXContactService>& service,
                                                               const QList<std::shared_ptr<KXContactGroup>>& groups) {
    VQX3Log::info(QStringLiteral("[%@] Contact service %@ didDeleteContactGroups %@. { Called from: %@ }"), ClassName,
                  VQX3KXDescriptions::description(service), managerGroupsDescription(groups), description());
    m_groupManager->didDeleteContactGroups();
}

void VQX3ContactsManager::dataRetrievalDidUpdateProgress(const std::shared_ptr<KXContactDataRetrieval>& retrieval,
                                                         unsigned long retrievedCount, unsigned long totalCount) {
    VQX3Log::info(QStringLiteral("[%@] Data retrieval %@ did update progress: %lu/%lu. { Called from: %@ }"), ClassName,
                  VQX3KXDescriptions::description(retrieval), quint64(retrievedCount), quint64(totalCount),
                  description());
}

// Replaces the whole list with new wrappers for the finished data set; what changes afterwards
// comes through dataSetDidChange. Only the current retrieval may do this.
void VQX3ContactsManager::dataRetrievalDidComplete(const std::shared_ptr<KXContactDataRetrieval>& retrieval) {
    VQX3Log::info(QStringLiteral("[%@] Data retrieval %@ did complete. { Called from: %@ }"), ClassName,
                  VQX3KXDescriptions::description(retrieval), description());
    if (retrieval != m_dataRetrieval) {
        // A retrieval other than the current one never replaces the list. With
        // m_contactDisplaySource at 0 it ends here; otherwise it goes on only to the closing steps
        // at the bottom.
        if (m_contactDisplaySource == 0) {
            VQX3Log::warn(QStringLiteral("[%@] Performing workaround cancel on a data retrieval. { Called from: %@ }"),
                          ClassName, description());
            return;
        }
    } else {
        m_contactDisplaySource = 0;
        const auto dataSet = retrieval->dataSet();
        if (dataSet != m_dataSet) {
            VQX3Log::info(QStringLiteral("[%@] Dataset did change from %@ to %@. { Called from: %@ }"), ClassName,
                          VQX3KXDescriptions::description(m_dataSet), VQX3KXDescriptions::description(dataSet),
                          description());
        }
        // Stored before the manager becomes its delegate, since dataSetDidChange drops changes of
        // any data set that is not m_dataSet.
        m_dataSet = dataSet;
        m_dataSet->addDelegate(weak_from_this());
        m_contacts.clear();
        const auto incoming = m_dataSet->array();
        VQX3Log::info(QStringLiteral("[%@] Incoming contacts count: %lu. { Called from: %@ }"), ClassName,
                      quint64(incoming.size()), description());
        // The wrappers are appended in the data set's order, so a position in m_contacts is the
        // same position in the data set. The three change handlers take their indexes on that
        // footing; a contact left out or moved here would shift all later changes.
        for (const auto& kx : incoming) {
            m_contacts.append(VQX3Contact::create(kx, false, m_contactsMessaging));
        }
        // The indexes still point at the wrappers just dropped, so they are marked stale before
        // anything can look a contact up.
        invalidateIndexes();
        forgetAnswersFoundWithoutTheList();
        m_favorites.updateContacts(m_contacts);
        subscribeForPresence(m_contacts);
        // Has to come before the address check, which runs over the shown list and would otherwise
        // see the old one.
        rebuildSortedContacts();
        validateContactsMessagingAddresses(m_sortedContacts);
        NotificationCenter::defaultCenter().post(VQX3ContactsManagerDidFinishContactsLoading);
    }
    // The counts are taken before the saved filter is applied. If that filter differs from the
    // present one, reloadContacts has already told the delegate once, so the delegate must cope
    // with hearing of the finished loading twice.
    if (m_doneLoadingAllSources) {
        reportContactCounts();
        restoreSavedFilter();
        if (const auto d = delegate()) {
            d->contactsListDidFinishLoading();
        }
    }
}

void VQX3ContactsManager::forgetAnswersFoundWithoutTheList() {
    // A number or handle resolved while these contacts were not in the list was answered
    // with a search contact of its own, which the cache would keep handing out in place
    // of the list's wrapper. The next resolution finds the list's contact instead.
    m_quickSearchCache->clear();
}

void VQX3ContactsManager::reportContactCounts() const {
    // A contact in both sources counts as an enterprise contact.
    quint64 local = 0;
    quint64 enterprise = 0;
    // Counts the shown list, so contacts hidden by the current filter are left out. With three
    // enterprise contacts, two local ones and one that is neither, the report is 2 for local, 3
    // for enterprise and 6 in total.
    for (const auto& contact : m_sortedContacts) {
        if (contact->isEnterpriseContact()) {
            ++enterprise;
        } else if (contact->isLocalContact()) {
            ++local;
        }
    }
    VQX3Log::info(QStringLiteral("[%@] Done loading from all sources, local contacts count: %lu, enterprise countacts "
                                 "count: %lu. { Called from: %@ }"),
                  ClassName, local, enterprise, description());
    VQX3Analytics::reportNumberOfContacts(0, qint64(local));
    VQX3Analytics::reportNumberOfContacts(1, qint64(enterprise));
    VQX3Analytics::reportNumberOfContacts(2, qint64(m_sortedContacts.size()));
}

void VQX3ContactsManager::dataRetrievalDidFailWithError(const std::shared_ptr<KXContactDataRetrieval>& retrieval,
                                                        const Error& error) {
    // A failure is only logged: the list, the flags and the delegate are left as they were.
    VQX3Log::error(QStringLiteral("[%@] Data retrieval %@ did fail with error: %@. { Called from: %@ }"), ClassName,
                   VQX3KXDescriptions::description(retrieval), error.description(), description());
}

void VQX3ContactsManager::dataSetInvalidated(const std::shared_ptr<KXContactDataSet>& dataSet) {
    // Only told: the list keeps its last state.
    VQX3Log::info(QStringLiteral("[%@] Dataset %@ invalidated. { Called from: %@ }"), ClassName,
                  VQX3KXDescriptions::description(dataSet), description());
}

namespace {
// Each contact a data-set change concerns goes to the debug log, naming the data set.
void logDataSetChange(const KXContactDataSet& dataSet, const VQX3ContactPtr& contact, const char* text) {
    // The text is used as a format string, so it must contain exactly one pointer placeholder,
    // which takes the data set's address.
    VQX3ContactLogger::logContact(*contact, cocoaFormat(QString::fromLatin1(text), static_cast<const void*>(&dataSet)),
                                  3, VQX3ContactsManager::ClassName);
}
} // namespace

void VQX3ContactsManager::dataSetDidChange(const std::shared_ptr<KXContactDataSet>& dataSet,
                                           KXDataSetChangeType changeType, const QList<int>& indexes) {
    VQX3Log::info(QStringLiteral("[%@] Dataset %@ did change. Change type: %@. { Called from: %@ }"), ClassName,
                  VQX3KXDescriptions::description(dataSet),
                  VQX3ValueToString::stringWithKXDataSetChangeType(int(changeType)), description());
    // Positions from a data set that has been replaced do not fit m_contacts, so applying them
    // would change the wrong contacts.
    if (dataSet != m_dataSet) {
        return;
    }
    switch (changeType) {
    case KXDataSetChangeType::Added:
        dataSetDidAddContacts(dataSet, indexes);
        break;
    case KXDataSetChangeType::Deleted:
        dataSetDidDeleteContacts(dataSet, indexes);
        break;
    case KXDataSetChangeType::Updated:
        dataSetDidUpdateContacts(dataSet, indexes);
        break;
    }
    // Posted once for the whole change, after the handler has brought list, indexes and favorites
    // up to date and sent its notices for single contacts.
    NotificationCenter::defaultCenter().post(VQX3ContactReloadedNotification);
}

void VQX3ContactsManager::dataSetDidAddContacts(const std::shared_ptr<KXContactDataSet>& dataSet,
                                                const QList<int>& indexes) {
    // The delegate of the change's start hears of it.
    const auto d = delegate();
    // Positions after the change, ascending: each goes in where the SDK put it.
    auto sorted = indexes;
    // Ascending order makes each position right at the moment it is used. With the list A, B and
    // additions at 3 and 1, the one for 1 goes in first and gives A, C, B, and then position 3 is
    // the end. Taken the other way round, 3 would lie beyond the two entries and be skipped.
    std::sort(sorted.begin(), sorted.end());
    for (int index : sorted) {
        const auto kx = dataSet->objectAtIndex(index);
        // A position beyond the end cannot be inserted at, and a null object has nothing to wrap;
        // both are passed over without stopping the rest.
        if (!kx || index > m_contacts.size()) {
            continue;
        }
        const auto contact = VQX3Contact::create(kx, false, m_contactsMessaging);
        logDataSetChange(*dataSet, contact, "Contact added (DataSet=%p)");
        // Must come before indexAdd, which compares positions in m_contacts as they are after the
        // insertion to decide who holds a shared number.
        m_contacts.insert(index, contact);
        m_favorites.updateContact(contact);
        indexAdd(contact, index);
        sortedInsert(contact);
        validateContactsMessagingAddresses({contact});
        contact->subscribeForPresence();
    }
    forgetAnswersFoundWithoutTheList();
    if (d) {
        d->didAddContact();
    }
}

void VQX3ContactsManager::dataSetDidDeleteContacts(const std::shared_ptr<KXContactDataSet>& dataSet,
                                                   const QList<int>& indexes) {
    // The delegate of the change's start hears of it.
    const auto d = delegate();
    // Positions before the change: the highest first, so the others stay valid.
    auto sorted = indexes;
    // With the list A, B, C, D and deletions at 1 and 3, D is taken first and then B. From the low
    // end, taking B would move D to 2 and leave 3 pointing past the end.
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    for (int index : sorted) {
        if (index < 0 || index >= m_contacts.size()) {
            continue;
        }
        // The local pointer keeps the contact alive for the steps and the notification below,
        // after the list has let go of it.
        const auto contact = m_contacts.takeAt(index);
        logDataSetChange(*dataSet, contact, "Contact deleted (DataSet=%p)");
        m_favorites.removeContact(contact);
        m_quickSearchCache->removeContact(contact);
        indexRemove(contact);
        // Goes by the pointer, so it does nothing for a contact that the current filter keeps out
        // of the shown list.
        m_sortedContacts.removeOne(contact);
        m_localResults.removeOne(contact);
        contact->unsubscribeFromPresence();
        // Sent when the contact has left the list, the indexes and the shown list, so an observer
        // that looks it up there does not get it back.
        NotificationCenter::defaultCenter().post(VQX3ContactDeletedNotification, QVariant::fromValue(contact));
    }
    if (d) {
        d->didDeleteContact();
    }
}

void VQX3ContactsManager::dataSetDidUpdateContacts(const std::shared_ptr<KXContactDataSet>& dataSet,
                                                   const QList<int>& indexes) {
    // The delegate of the change's start hears of it.
    const auto d = delegate();
    // In ascending order of position, as additions are taken.
    auto sorted = indexes;
    std::sort(sorted.begin(), sorted.end());
    for (int index : sorted) {
        if (index < 0 || index >= m_contacts.size()) {
            continue;
        }
        // An update keeps the same wrapper, so pointers held elsewhere stay good; only what the
        // wrapper has cached and where it is filed are renewed.
        const auto contact = m_contacts.at(index);
        logDataSetChange(*dataSet, contact, "Contact updated (DataSet=%p)");
        // Out of the indexes and the shown list under its old fields, back under the new.
        indexRemove(contact);
        m_sortedContacts.removeOne(contact);
        // The caches have to go before the contact is filed again below, or it could be put back
        // under what it remembers from before the update.
        contact->clearEndpointCache();
        contact->clearAvatar();
        indexAdd(contact, index);
        sortedInsert(contact);
        if (contact->isEnterpriseContact()) {
            contact->subscribeForPresence();
        }
        // By now the indexes and the shown list hold the contact under its new fields, so an
        // observer may look it up straight away.
        NotificationCenter::defaultCenter().post(VQX3ContactUpdatedNotification, QVariant::fromValue(contact));
        m_favorites.updateContact(contact);
        m_quickSearchCache->removeContact(contact);
        validateContactsMessagingAddresses({contact});
    }
    if (d) {
        d->contactDidUpdate();
    }
}

// --- Filter and sort -----------------------------------------------------------------------

QList<VQX3ContactPtr> VQX3ContactsManager::enterpriseContacts() const {
    QList<VQX3ContactPtr> found;
    // Goes through the whole list, not the shown one, so the result does not depend on the current
    // filter.
    for (const auto& contact : m_contacts) {
        if (contact->isEnterpriseContact()) {
            found.append(contact);
        }
    }
    return found;
}

// Applies the current filter to any given list; the input order is kept and null entries are
// dropped.
QList<VQX3ContactPtr> VQX3ContactsManager::filteredContactsArrayFromArray(const QList<VQX3ContactPtr>& contacts) const {
    QList<VQX3ContactPtr> filtered;
    for (const auto& contact : contacts) {
        if (contact && passesCurrentFilter(*contact)) {
            filtered.append(contact);
        }
    }
    return filtered;
}

bool VQX3ContactsManager::passesCurrentFilter(const VQX3Contact& contact) const {
    // Decided by m_currentPredicate, not m_currentFilter: the two differ after a filter value
    // outside the known three, and then the previous choice goes on deciding.
    switch (m_currentPredicate) {
    case EnterpriseContacts:
        return contact.isEnterpriseContact();
    case LocalContacts:
        // Asks for the local source type, while reportContactCounts counts a contact as local only
        // if it is not an enterprise one, so the size of this filter's list and the reported
        // number need not agree.
        return contact.hasLocalSourceType();
    default:
        return true;
    }
}

QString VQX3ContactsManager::stringWithContactsFilter(int filter) {
    switch (filter) {
    case AllContacts:
        return QStringLiteral("AllContacts");
    case EnterpriseContacts:
        return QStringLiteral("EnterpriseContacts");
    case LocalContacts:
        return QStringLiteral("LocalContacts");
    default:
        return QStringLiteral("Unknown");
    }
}

QString VQX3ContactsManager::stringWithContactsSortOrder(int order) {
    switch (order) {
    case VQX3Contact::ByFirstName:
        return QStringLiteral("FirstName");
    case VQX3Contact::ByLastName:
        return QStringLiteral("LastName");
    default:
        return QStringLiteral("Unknown");
    }
}

QString VQX3ContactsManager::stringWithContactsDisplaySource(int source) {
    switch (source) {
    case 0:
        return QStringLiteral("AllContacts:");
    case 1:
        return QStringLiteral("SearchResult");
    default:
        return QStringLiteral("Unknown");
    }
}

// The choice between sources makes sense only when both can be there: an available service that
// offers enterprise contacts, and a configuration that switches local ones on. A missing
// configuration counts as no.
bool VQX3ContactsManager::isContactsMenuAvailable() const {
    if (!m_contactService || !m_contactService->serviceAvailable() ||
        !m_contactService->availableContactSourceTypes().contains(KXContactSourceType::Enterprise)) {
        return false;
    }
    const auto config = currentConfig();
    return config && config->contacts().useLocalContacts();
}

void VQX3ContactsManager::restoreSavedFilter() {
    // Without the menu the filter is left as it is; only clearContactList puts it back to all
    // contacts.
    if (isContactsMenuAvailable()) {
        setCurrentFilter(VQX3ListDefaults::selectedContactFilter());
    }
}

void VQX3ContactsManager::setCurrentFilter(int filter) {
    if (filter == m_currentFilter) {
        return;
    }
    VQX3Log::info(QStringLiteral("[%@] Contacts filter did change from '%@' to '%@'. { Called from: %@ }"), ClassName,
                  stringWithContactsFilter(m_currentFilter), stringWithContactsFilter(filter), description());
    // Stored before the predicate changes, since the reload that follows calls the delegate, which
    // may ask for the current filter.
    m_currentFilter = filter;
    // The choice is the user's only while the filter menu is offered.
    if (isContactsMenuAvailable()) {
        VQX3ListDefaults::saveSelectedContactFilter(filter);
    }
    // Each of the three filters has its own predicate; another value keeps the one it had.
    if (filter == AllContacts || filter == EnterpriseContacts || filter == LocalContacts) {
        setCurrentPredicate(filter);
    }
    // Posted after the reload, so listeners find the shown list already made for the new filter.
    NotificationCenter::defaultCenter().post(VQX3ContactListDidChangeFilterNotification);
}

void VQX3ContactsManager::setCurrentPredicate(int predicate) {
    // Reloading sorts the whole list again, so it is done only when the set of shown contacts can
    // really differ.
    if (predicate == m_currentPredicate) {
        return;
    }
    m_currentPredicate = predicate;
    reloadContacts();
}

// Only the order and the favorites' comparator change here. The shown list is not sorted again;
// reloadContacts does that, calling this first and rebuilding afterwards.
void VQX3ContactsManager::setContactsSortOrder(int order) {
    if (order == m_sortOrder) {
        return;
    }
    VQX3Log::info(QStringLiteral("[%@] Contacts sort order did change from '%@' to '%@'. { Called from: %@ }"),
                  ClassName, stringWithContactsSortOrder(m_sortOrder), stringWithContactsSortOrder(order),
                  description());
    m_sortOrder = order;
    m_favorites.setAdditionalComparator(managerFavoritesComparator(order, m_collator));
}

// Only stored. The next reloadContacts overwrites it from the configuration if there is one.
void VQX3ContactsManager::setContactDisplayOrder(unsigned order) { m_displayOrder = order; }

// Brings the shown list in line with the current configuration, locale and filter, using the
// contacts already loaded; nothing is fetched from the service.
void VQX3ContactsManager::reloadContacts() {
    VQX3Log::info(QStringLiteral("[%@] Reloading contacts. { Called from: %@ }"), ClassName, description());
    // The display and sort order of the current configuration; values out of range
    // fall back to first name first and by first name.
    if (const auto config = currentConfig()) {
        m_displayOrder = config->contacts().contactDisplayOrder() == VQX3Contact::LastNameFirst
                             ? VQX3Contact::LastNameFirst
                             : VQX3Contact::FirstNameFirst;
        // Goes through the setter and not straight to the member, so that the favorites get a
        // comparator for the new order as well.
        setContactsSortOrder(config->contacts().contactSortOrder() == VQX3Contact::ByLastName
                                 ? VQX3Contact::ByLastName
                                 : VQX3Contact::ByFirstName);
    }
    // Cached keys were made with the old collator, and keys of different collators must not be
    // compared with one another. Every contact therefore drops its keys before the list is sorted
    // with the new one.
    for (const auto& contact : std::as_const(m_contacts)) {
        contact->clearSortCache();
    }
    // Takes the default locale of this moment, so a changed locale has its effect on the order
    // from the next reload.
    m_collator = std::make_unique<VQX3ContactCollator>(QLocale());
    rebuildSortedContacts();
    if (const auto d = delegate()) {
        d->contactsListDidFinishLoading();
    }
    NotificationCenter::defaultCenter().post(VQX3ContactReloadedNotification);
}

namespace {

// One contact's place in the sort: the prefix of its collation key and the key (none
// without a sort string), a hash of its identity, the contact. Most comparisons end at
// the prefixes, held here, without reading a key. Equal sort strings are common (first
// names): ties go by the hash first, then by the identity itself, then by the object,
// so the order is total and most ties need no string comparison.
struct ManagerSortEntry {
    std::uint64_t prefix;
    // Points at the key the contact keeps, so an entry is good only while the contact lives and
    // its sort cache is not cleared. Entries are made for one sort or one insertion and then
    // thrown away.
    const VQX3ContactSortKey* key;
    size_t tie;
    const VQX3Contact* contact;
};

ManagerSortEntry managerSortEntry(const VQX3Contact& contact, int order, const VQX3ContactCollator& collator) {
    const auto key = contact.sortKeyForSortOrder(order, collator);
    return {key.prefix, key.key, contact.identityHash(), &contact};
}

// This must be a strict, total order, because std::sort and the binary search in sortedInsert both
// depend on it. Since no two different contacts come out equal, sorting the whole list and
// inserting one by one lead to the same sequence.
bool managerSortsBefore(const ManagerSortEntry& a, const ManagerSortEntry& b) {
    if ((a.key != nullptr) != (b.key != nullptr)) {
        return a.key != nullptr; // contacts without a sort string last
    }
    // Both have a key or neither has one at this point. Without keys the order is settled by the
    // ties below.
    if (a.key) {
        if (const int order = VQX3ContactSortKey::compare(a.prefix, *a.key, b.prefix, *b.key); order != 0) {
            return order < 0;
        }
    }
    // For equal sort strings with hashes 5 and 9, the contact with 5 comes first. The identity
    // strings are compared only if the hashes are equal too.
    if (a.tie != b.tie) {
        return a.tie < b.tie;
    }
    if (const int order = a.contact->identity().compare(b.contact->identity()); order != 0) {
        return order < 0;
    }
    // std::less orders any two pointers, which the plain operator does not guarantee for pointers
    // into separate objects.
    return std::less<const VQX3Contact*>()(a.contact, b.contact);
}

} // namespace

QList<VQX3ContactPtr> VQX3ContactsManager::sortedContactsArrayFromArray(const QList<VQX3ContactPtr>& contacts) const {
    // Keys are the contacts' own, made once and kept until a contact changes; the sort
    // moves plain pointers.
    struct Entry {
        ManagerSortEntry place;
        // Points into the caller's list, which must stay unchanged until the result has been
        // copied out.
        const VQX3ContactPtr* contact;
    };
    std::vector<Entry> entries;
    entries.reserve(contacts.size());
    for (const auto& contact : contacts) {
        if (!contact) {
            // Null entries are dropped, so the result can be shorter than the input.
            continue;
        }
        entries.push_back({managerSortEntry(*contact, m_sortOrder, *m_collator), &contact});
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return managerSortsBefore(a.place, b.place); });
    QList<VQX3ContactPtr> sorted;
    sorted.reserve(int(entries.size()));
    for (const auto& entry : entries) {
        sorted.append(*entry.contact);
    }
    return sorted;
}

void VQX3ContactsManager::sortedInsert(const VQX3ContactPtr& contact) {
    // A contact the filter hides is not put in; rebuildSortedContacts picks it up from m_contacts
    // when the filter changes. The contact must not be in the shown list already, or it would
    // appear twice, which is why an update takes it out first.
    if (!contact || !passesCurrentFilter(*contact)) {
        return;
    }
    const auto placeOf = [this](const VQX3Contact& c) { return managerSortEntry(c, m_sortOrder, *m_collator); };
    const ManagerSortEntry place = placeOf(*contact);
    // Finds the first entry the contact sorts before. In A, C, E a new D stops at E and goes in at
    // position 2. This is right only while the list is sorted by the same m_sortOrder and collator
    // that placeOf uses.
    const auto at = std::upper_bound(
        m_sortedContacts.cbegin(), m_sortedContacts.cend(), place,
        [&](const ManagerSortEntry& p, const VQX3ContactPtr& other) { return managerSortsBefore(p, placeOf(*other)); });
    m_sortedContacts.insert(at - m_sortedContacts.cbegin(), contact);
}

void VQX3ContactsManager::rebuildSortedContacts() {
    QList<VQX3ContactPtr> filtered;
    filtered.reserve(m_contacts.size());
    // Starts again from the full list, so contacts hidden by the previous filter can come back.
    for (const auto& contact : std::as_const(m_contacts)) {
        if (passesCurrentFilter(*contact)) {
            filtered.append(contact);
        }
    }
    m_sortedContacts = sortedContactsArrayFromArray(filtered);
}

// --- Lookup --------------------------------------------------------------------------------

void VQX3ContactsManager::buildIndexes() const {
    // Lookups call this first, so the cost falls on the first lookup after invalidateIndexes and
    // not on loading. The members are filled from a const method because they hold nothing that is
    // not derived from the list.
    if (m_indexesValid) {
        return;
    }
    m_byDialable.clear();
    m_byContactId.clear();
    m_byUniqueAddress.clear();
    m_numberCounts.clear();
    m_uniqueCounts.clear();
    // Room for two numbers per contact; this is only a size hint, and the table grows if there are
    // more.
    m_numberCounts.reserve(m_contacts.size() * 2);
    m_indexedKeys.clear();
    m_byDialable.reserve(m_contacts.size());
    m_byContactId.reserve(m_contacts.size());
    m_indexedKeys.reserve(m_contacts.size());
    for (const auto& contact : m_contacts) {
        // The list is gone through in order with -1 as the position, so the first contact that has
        // a number or unique address keeps it.
        indexKeys(contact, -1);
    }
    // Filling the whole index has filled the identifier index too, so both count as built and
    // buildIdIndex has nothing left to do.
    m_indexesValid = true;
    m_idIndexValid = true;
}

void VQX3ContactsManager::buildIdIndex() const {
    // Lets a lookup by identifier do without collecting the numbers of every contact, which the
    // whole index would need.
    if (m_idIndexValid) {
        return;
    }
    // The same identifiers as the whole index's: a later contact of the list with an
    // identifier an earlier one has takes it.
    m_byContactId.clear();
    m_byContactId.reserve(m_contacts.size());
    for (const auto& contact : m_contacts) {
        m_byContactId.insert(managerContactId(*contact), contact);
    }
    m_idIndexValid = true;
}

// The contact's numbers, unique address and identifier go in; a key another contact has
// already stays with the one first in list order (the new one is at position, or after
// every indexed contact when position is -1).
void VQX3ContactsManager::indexKeys(const VQX3ContactPtr& contact, int position) const {
    // What the contact was filed under is kept with it, so that indexRemove can find the entries
    // again after the contact's fields have changed.
    IndexedKeys keys;
    keys.id = managerContactId(*contact);
    keys.numbers = contact->dialableNumberSet();
    keys.unique = contact->details().uniqueAddressForMatching().toLower();
    // Counts every contact that has the key but lets only one hold it. Say B, alone with number N,
    // stands at 1 and X with the same number is inserted at 0: the count becomes 2, B has moved to
    // 2, which is after 0, and X takes the key. Inserted behind B, X would only be counted.
    const auto claim = [&](auto& index, const auto& key, auto& counts) {
        if (key.isEmpty()) {
            // Contacts without a number or unique address must not meet under the empty key, or
            // they would be taken for one another.
            return;
        }
        const int count = ++counts[key];
        auto found = index.find(key);
        if (found == index.end()) {
            index.insert(key, contact);
        } else if (count > 1 && position >= 0 && m_contacts.indexOf(found.value()) > position) {
            found.value() = contact;
        }
    };
    for (qsizetype i = 0; i < keys.numbers.size(); ++i) {
        claim(m_byDialable, keys.numbers.key(i), m_numberCounts);
    }
    claim(m_byUniqueAddress, keys.unique, m_uniqueCounts);
    // Unlike numbers, an identifier goes to the contact filed last, here just as in buildIdIndex.
    m_byContactId.insert(keys.id, contact);
    // Stays the last step, since the calls above still read from keys. The entry is filed under
    // the bare pointer and must be taken out before the contact is freed.
    m_indexedKeys.insert(contact.get(), std::move(keys));
}

void VQX3ContactsManager::indexAdd(const VQX3ContactPtr& contact, int position) {
    // Only indexes that are already built are touched; a stale one reads the contact from the list
    // when it is next made. The contact must therefore be in m_contacts at the given position
    // before this is called.
    if (m_indexesValid) {
        indexKeys(contact, position);
    } else if (m_idIndexValid) {
        m_byContactId.insert(managerContactId(*contact), contact);
    }
    if (m_numbersIndexValid) {
        indexNumbers(contact, position);
    }
}

void VQX3ContactsManager::indexRemove(const VQX3ContactPtr& contact) {
    if (m_numbersIndexValid) {
        indexRemoveNumbers(contact);
    }
    if (!m_indexesValid) {
        if (m_idIndexValid) {
            // Kept under the identifier it has now; one found under none (its identifier
            // changed) has the index made again when next needed.
            const auto found = m_byContactId.find(managerContactId(*contact));
            // The entry is erased only if it is this contact's, since another contact with the
            // same identifier may have taken it over. If the contact is found under some other
            // identifier instead, the index is marked stale.
            if (found != m_byContactId.end() && found.value() == contact) {
                m_byContactId.erase(found);
            } else if (std::any_of(m_byContactId.cbegin(), m_byContactId.cend(),
                                   [&](const VQX3ContactPtr& kept) { return kept == contact; })) {
                m_idIndexValid = false;
            }
        }
        return;
    }
    // Uses the keys noted when the contact was filed, not its present fields: when a data set
    // reports an update, the contact may already show the new values, and the old entries would
    // not be found by them.
    const auto keys = m_indexedKeys.take(contact.get());
    // A key the contact shared goes to the next contact in list order that has it.
    const auto release = [&](auto& index, const auto& key, auto& counts,
                             const std::function<bool(const VQX3Contact&)>& has) {
        if (key.isEmpty()) {
            return;
        }
        // With two contacts sharing a number the count goes from 2 to 1 and the key stays; for the
        // only one it goes from 1 to 0 and the key is removed with its count.
        if (--counts[key] <= 0) {
            counts.remove(key);
            index.remove(key);
            return;
        }
        const auto found = index.find(key);
        // Another contact holds the key, so losing this one changes the count and nothing else.
        if (found == index.end() || found.value() != contact) {
            return;
        }
        for (const auto& other : std::as_const(m_contacts)) {
            // During an update the contact is still in the list, so it has to be left out by name.
            // Only contacts that are filed are considered, and they are judged by their filed
            // keys, so holder and count stay consistent.
            if (other != contact && m_indexedKeys.contains(other.get()) && has(*other)) {
                found.value() = other;
                return;
            }
        }
        index.remove(key);
    };
    for (qsizetype i = 0; i < keys.numbers.size(); ++i) {
        const VQX3DialableKey& number = keys.numbers.key(i);
        release(m_byDialable, number, m_numberCounts,
                [&](const VQX3Contact& other) { return m_indexedKeys.value(&other).numbers.contains(number); });
    }
    release(m_byUniqueAddress, keys.unique, m_uniqueCounts,
            [&](const VQX3Contact& other) { return m_indexedKeys.value(&other).unique == keys.unique; });
    // A different contact that took over the same identifier keeps its entry.
    if (const auto found = m_byContactId.find(keys.id); found != m_byContactId.end() && found.value() == contact) {
        m_byContactId.erase(found);
    }
}

VQX3ContactPtr VQX3ContactsManager::contactForPhoneNumberAddress(const QString& address) const {
    const VQX3DialableKey key = VQX3ContactAddresses::dialableKey(address);
    // An address that gives no dialable key cannot be a number, so it ends here without the
    // indexes being built.
    if (key.isEmpty()) {
        return nullptr;
    }
    buildIndexes();
    auto found = m_byDialable.constFind(key);
    if (found == m_byDialable.cend()) {
        // Not digit for digit: the same number written in another form ("030 1234567"
        // for "+49 30 1234567"), as the user's region reads it.
        const QString region = numberRegion();
        // The second index holds numbers as read in one region. In another region the same local
        // digits mean a different number, so the index is made again before it is used.
        if (region != m_numbersIndexRegion) {
            m_numbersIndexValid = false;
        }
        // Both sides are brought to international form: in Germany "030 1234567" becomes
        // +49301234567, the same as "+49 30 1234567". An address that cannot be read as a number
        // gives an empty string and skips the second index altogether.
        if (const QString number = PhoneNumbers::e164(address, region); !number.isEmpty()) {
            buildNumbersIndex();
            if (const auto match = m_byNumber.constFind(number); match != m_byNumber.cend()) {
                return match.value();
            }
        }
        VQX3Log::debug(
            QStringLiteral("[%@] Contact for address: '%@' endpointTypeMask: '%lu' not found. { Called from: "
                           "%@ }"),
            ClassName, VQX3NSString::encodeConfidentialDataWithDefaultMethod(address), quint64(1), description());
        return nullptr;
    }
    return found.value();
}

VQX3ContactPtr VQX3ContactsManager::wrappedContactContainingContact(const std::shared_ptr<KXContact>& contact) const {
    if (!contact) {
        return nullptr;
    }
    // The match goes by identifier, not by object, so a different service object for the same
    // contact still leads to the list's wrapper. The smaller index is enough for that.
    buildIdIndex();
    return m_byContactId.value(contact->contactId());
}

VQX3ContactPtr VQX3ContactsManager::localContactMatchedToContact(const std::shared_ptr<KXContact>& contact) const {
    if (!contact || contact->uniqueAddressForMatching().isEmpty()) {
        return nullptr;
    }
    buildIndexes();
    // Both sides are in lower case, as indexKeys files them, so letter case makes no difference.
    // The source is not checked: whichever listed contact holds the address is returned, the first
    // in list order when several share it.
    return m_byUniqueAddress.value(contact->uniqueAddressForMatching().toLower());
}

VQX3ContactPtr VQX3ContactsManager::lorimelContactMatchingContact(const VQX3ContactPtr& contact,
                                                                  bool shouldLogDebugInfo) const {
    if (!contact) {
        return nullptr;
    }
    if (shouldLogDebugInfo) {
        VQX3Log::debug(QStringLiteral("[%@] Checking if we have already an Lorimel contact similar to:"), ClassName);
        contact->logBasicContactData();
    }
    // There is no index for similarity, so the list is searched from the front and the first
    // enterprise contact that is similar wins.
    for (const auto& candidate : m_contacts) {
        if (!candidate->isEnterpriseContact()) {
            continue;
        }
        if (shouldLogDebugInfo) {
            VQX3Log::debug(QStringLiteral("[%@] Evaluating contact for similarity:"), ClassName);
            candidate->logBasicContactData();
        }
        if (contact->isSimilarTo(*candidate)) {
            return candidate;
        }
    }
    return nullptr;
}

VQX3ContactPtr VQX3ContactsManager::contactForParticipant(const QString& address, const QString& displayName) const {
    // Keeps what follows the last colon, which drops a leading scheme such as sip, and then takes
    // off the domain; the number index knows only the bare number.
    const QString user = VQX3ContactAddresses::removeDomainsFromAddress(address.section(QLatin1Char(':'), -1));
    // The number alone is not enough: the contact found must also match the full address and name.
    // The index makes the common case quick, and the walk through the whole list below is for
    // whatever it does not settle.
    if (auto byNumber = contactForPhoneNumberAddress(user);
        byNumber && byNumber->matchesParticipant(address, displayName)) {
        return byNumber;
    }
    for (const auto& contact : m_contacts) {
        if (contact->matchesParticipant(address, displayName)) {
            return contact;
        }
    }
    return nullptr;
}

VQX3ContactPtr VQX3ContactsManager::vqx3ContactForKXContact(const std::shared_ptr<KXContact>& contact,
                                                            bool enterpriseSearchResult) {
    // The list's own wrapper is preferred because it is the one that follows updates and presence.
    // A wrapper created here is handed to the caller and is not added to the list.
    if (auto listed = wrappedContactContainingContact(contact)) {
        return listed;
    }
    return VQX3Contact::create(contact, enterpriseSearchResult, m_contactsMessaging);
}

VQX3ContactPtr
VQX3ContactsManager::contactResolverDidRequestContactForBestContactMatch(VQX3ContactResolver&,
                                                                         const std::shared_ptr<KXContact>& contact) {
    // As in vqx3ContactForKXContact the listed wrapper comes first; for a contact outside the list
    // the resolver gets a quick search contact instead of an ordinary one.
    if (auto listed = wrappedContactContainingContact(contact)) {
        return listed;
    }
    return VQX3QuickSearchContact::create(contact, m_contactsMessaging);
}

bool VQX3ContactsManager::resolveContactAllowed() const {
    // Once every source has reported, resolving is allowed whatever the capability says. Before
    // that it depends on the service, and without a service it is refused.
    if (m_doneLoadingAllSources) {
        return true;
    }
    return m_contactService && KXCapability::isAllowed(m_contactService->resolveEnterpriseContactsCapability());
}

void VQX3ContactsManager::resolveContact(const QString& address, unsigned scope, ResolveHandler handler) {
    // A refusal is answered before this call returns, with neither a contact nor an error, so to
    // the caller it looks like a search without a match. The handler may be empty.
    if (!resolveContactAllowed()) {
        if (handler) {
            handler(nullptr, std::nullopt);
        }
        return;
    }
    contactResolver()->resolveContact(address, scope, std::move(handler));
}

void VQX3ContactsManager::retrieveContactNameWithAddress(const QString& address,
                                                         std::function<void(const QString& name)> handler) {
    // Held weakly so that a resolution that takes long does not keep the manager alive.
    const std::weak_ptr<VQX3ContactsManager> weak = weak_from_this();
    resolveContact(address, 0, [weak, handler](const VQX3ContactPtr& contact, const std::optional<Error>&) {
        // The answer of a manager that is gone is dropped.
        const auto self = weak.lock();
        if (!self || !handler) {
            return;
        }
        // The display order is read when the answer arrives, so a change made in the meantime
        // counts. An unknown address gives an empty name, and so does a refused resolution, in
        // that case before the method returns.
        handler(contact ? contact->contactDisplayForCase(0, self->m_displayOrder) : QString());
    });
}

// --- Service status --------------------------------------------------------------------------

void VQX3ContactsManager::contactServiceAvailable(const std::shared_ptr<KXContactService>& service) {
    VQX3Log::info(QStringLiteral("[%@] Contact service %@ is available. { Called from: %@ }"), ClassName,
                  VQX3KXDescriptions::description(service), description());
    // Takes back the entry that contactServiceUnavailable adds.
    errorPosts().removeNotification(ContactServiceUnavailableEntry);
    // The filter menu depends on the service being available, so the saved choice may become
    // usable only now.
    restoreSavedFilter();
    NotificationCenter::defaultCenter().post(VQX3ContactServiceDidBecomeAvailableNotification,
                                             QVariant::fromValue(service));
    m_groupManager->refreshGroups();
}

void VQX3ContactsManager::contactServiceUnavailable(const std::shared_ptr<KXContactService>& service) {
    VQX3Log::info(QStringLiteral("[%@] Contact service %@ is unavailable. { Called from: %@ }"), ClassName,
                  VQX3KXDescriptions::description(service), description());
    errorPosts().addNotification(ContactServiceUnavailableEntry);
}

void VQX3ContactsManager::contactServiceProviderForSourceTypeDidFailWithError(
    const std::shared_ptr<KXContactService>& service, KXContactSourceType source, const Error& error) {
    VQX3Log::error(
        QStringLiteral("[%@] Contact service %@ - Provider for source type %@ did fail with error: %@. { Called "
                       "from: %@ }"),
        ClassName, VQX3KXDescriptions::description(service),
        VQX3ValueToString::stringWithKXContactSourceType(int(source)), error.description(), description());
    auto& center = errorPosts();
    if (source == KXContactSourceType::Enterprise) {
        // A certificate error gets an entry of its own, and the general provider entry is then
        // removed so that the two do not stand side by side for the same failure. Any other error
        // gets the general entry.
        if (VQX3ErrorCenter::addCertificateErrorNotification(certificateErrorSource(), error)) {
            center.removeNotification(EnterpriseContactsProviderFailedEntry);
        } else {
            center.addNotification(EnterpriseContactsProviderFailedEntry, QVariant::fromValue(error));
        }
    } else if (source == KXContactSourceType::Local) {
        center.addNotification(LocalContactsProviderFailedEntry, QVariant::fromValue(error));
    }
}

void VQX3ContactsManager::contactServiceDidReloadData(const std::shared_ptr<KXContactService>& service) {
    VQX3Log::info(QStringLiteral("[%@] Contact service %@ did reload data.. { Called from: %@ }"), ClassName,
                  VQX3KXDescriptions::description(service), description());
    QList<int> phoneTypes;
    for (const auto type : service->supportedPhoneNumberTypes()) {
        phoneTypes << int(type);
    }
    // Sorted so that the same set of types gives the same log line each time.
    std::sort(phoneTypes.begin(), phoneTypes.end());
    VQX3Log::info(QStringLiteral("[%@] Supported phone number types: %@. { Called from: %@ }"), ClassName,
                  VQX3ValueToString::stringWithSupportedPhoneNumberTypes(phoneTypes), description());
    // A source that is offered again has its failure entries removed. For the enterprise source
    // there are two, because a failure may have been posted either as a certificate error or as a
    // general one.
    for (const auto source : service->availableContactSourceTypes()) {
        if (source == KXContactSourceType::Local) {
            errorPosts().removeNotification(LocalContactsProviderFailedEntry);
        } else if (source == KXContactSourceType::Enterprise) {
            errorPosts().removeNotification(EnterpriseContactsProviderFailedEntry);
            VQX3ErrorCenter::removeCertificateErrorNotification(certificateErrorSource());
        }
    }
}

void VQX3ContactsManager::contactServiceDidChangeCapabilities(const std::shared_ptr<KXContactService>& service) {
    const auto reason = [](const std::shared_ptr<KXCapability>& capability) {
        return capability ? VQX3ValueToString::stringWithKXCapabilityDenialReason(int(capability->denialReason()))
                          : QStringLiteral("nil");
    };
    // A QVariantMap is ordered by its keys, so the log lists the capabilities alphabetically and
    // not in the order written here.
    const QVariantMap capabilities{
        {QStringLiteral("Delete contact"), reason(service->deleteContactCapability())},
        {QStringLiteral("Add contact"), reason(service->addContactCapability())},
        {QStringLiteral("Network search contact"), reason(service->networkSearchContactCapability())},
        {QStringLiteral("Resolve enterprise contact"), reason(service->resolveEnterpriseContactsCapability())},
        {QStringLiteral("Update contact"), reason(service->updateContactCapability())},
        {QStringLiteral("Search allowed"), cocoaFormat(QStringLiteral("%@"), resolveContactAllowed())},
        {QStringLiteral("Network contact search by name"), reason(service->networkContactSearchByNameCapability())},
        {QStringLiteral("Network contact search by location"),
         reason(service->networkContactSearchByLocationCapability())},
        {QStringLiteral("Network contact search by department"),
         reason(service->networkContactSearchByDepartmentCapability())},
        {QStringLiteral("Create contact group"), reason(service->createContactGroupCapability())}};
    VQX3Log::info(QStringLiteral("[%@] Contact service %@ did change capabilities:\n%@\n. { Called from: %@ }"),
                  ClassName, VQX3KXDescriptions::description(service), capabilities, description());
    if (m_userDetailsProvider) {
        m_userDetailsProvider->refresh();
    }
    // The permission to search the network may be among the changes, so the resolver's location is
    // worked out again before listeners are told and may start a search.
    updateSearchLocation();
    NotificationCenter::defaultCenter().post(VQX3ContactServiceDidChangeCapabilitiesNotification,
                                             QVariant::fromValue(service));
}

bool VQX3ContactsManager::isListContact(const VQX3ContactPtr& contact) const {
    // The identifier alone does not make a list contact; it must be the very wrapper the list
    // holds. A search result for the same person, wrapped separately, is refused, and so is a
    // contact that has an editable copy.
    return contact && !contact->hasEditableContact() &&
           wrappedContactContainingContact(contact->kxContact()) == contact;
}
