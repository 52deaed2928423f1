#include "VQX3ContactSearchRequest.h"

#include "VQX3ContactsManager.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Support/VQX3NSString.h"

namespace {

// The SDK's code for a directory search that was cancelled.
constexpr int directorySearchCancelledCode = 907;

QString confidential(const QString& text) { return VQX3NSString::encodeConfidentialDataWithDefaultMethod(text); }

} // namespace

std::shared_ptr<VQX3ContactSearchRequest>
VQX3ContactSearchRequest::create(VQX3ContactsManager& contactsManager,
                                 std::weak_ptr<VQX3ContactsSearchManagerDelegate> delegate) {
    std::shared_ptr<VQX3ContactSearchRequest> request(
        new VQX3ContactSearchRequest(contactsManager, std::move(delegate)));
    request->m_localSearchDataRetrievalWatcher = request->makeWatcher();
    request->m_enterpriseSearchDataRetrievalWatcher = request->makeWatcher();
    return request;
}

VQX3ContactSearchRequest::VQX3ContactSearchRequest(VQX3ContactsManager& contactsManager,
                                                   std::weak_ptr<VQX3ContactsSearchManagerDelegate> delegate)
    : m_contactsManager(contactsManager), m_delegate(std::move(delegate)) {}

VQX3ContactSearchRequest::~VQX3ContactSearchRequest() {
    // Going away ends the search without telling anyone; the watchers drop a delegate
    // that is gone by themselves. The contacts manager may be going away as well: the
    // results stop following presence without asking it about its list.
    stopWatchers();
    for (const auto& contact : std::exchange(m_followedContacts, {})) {
        contact->unsubscribeFromPresence();
    }
}

std::shared_ptr<KXContactDataRetrievalWatcher> VQX3ContactSearchRequest::makeWatcher() {
    auto watcher = std::make_shared<KXContactDataRetrievalWatcher>();
    watcher->addDelegate(weak_from_this());
    return watcher;
}

QString VQX3ContactSearchRequest::description() const {
    return cocoaFormat(QStringLiteral("%@=%p { local=%ld, enterprise=%ld }"), ClassName, static_cast<const void*>(this),
                       qint64(m_localSearchedContacts.size()), qint64(m_enterpriseSearchedContacts.size()));
}

bool VQX3ContactSearchRequest::isEnterpriseSearchAllowed() const {
    const auto service = m_contactsManager.contactService();
    return service && KXCapability::isAllowed(service->networkSearchContactCapability());
}

void VQX3ContactSearchRequest::searchPhrase(const QString& phrase) {
    VQX3Log::debug(QStringLiteral("[%@] Search for phrase '%@'"), ClassName, confidential(phrase));
    removeAllContacts();
    stopWatchers();
    const auto service = m_contactsManager.contactService();

    VQX3Log::debug(QStringLiteral("[%@] Start LOCAL search"), ClassName);
    m_localSearchDataRetrievalWatcher = makeWatcher();
    m_localSearching = true;
    if (const auto d = delegate()) {
        d->contactsSearchManagerDidStartLocalSearch();
    }
    VQX3Analytics::reportContactsSearch(0);
    if (service) {
        service->searchContacts(phrase, KXContactSearchScope::All, KXContactSearchLocation::LocalCache, MaxResults,
                                ChunkSize, m_localSearchDataRetrievalWatcher);
    } else {
        failWithoutService(false);
    }

    if (!isEnterpriseSearchAllowed()) {
        VQX3Log::warn(QStringLiteral("[%@] ENTERPRISE search is not allowed!. { Called from: %@ }"), ClassName,
                      description());
        return;
    }
    startEnterpriseSearch();
    service->searchContacts(phrase, KXContactSearchScope::All, KXContactSearchLocation::Network, MaxResults, ChunkSize,
                            m_enterpriseSearchDataRetrievalWatcher);
}

void VQX3ContactSearchRequest::enhancedSearch(const QString& name, const QString& location, const QString& department) {
    VQX3Log::debug(QStringLiteral("[%@] Search for name '%@' location '%@' department '%@'"), ClassName,
                   confidential(name), confidential(location), confidential(department));
    removeAllContacts();
    stopWatchers();
    // An enhanced search has no LOCAL part.
    if (const auto d = delegate()) {
        d->contactsSearchManagerDidLoadLocalContacts({}, std::nullopt);
    }
    if (!isEnterpriseSearchAllowed()) {
        VQX3Log::warn(QStringLiteral("[%@] ENTERPRISE search is not allowed!. { Called from: %@ }"), ClassName,
                      description());
        return;
    }
    startEnterpriseSearch();
    m_contactsManager.contactService()->searchContacts(
        KXContactSearchRequest(name, location, department, MaxResults, ChunkSize),
        m_enterpriseSearchDataRetrievalWatcher);
}

void VQX3ContactSearchRequest::startEnterpriseSearch() {
    VQX3Log::debug(QStringLiteral("[%@] Start ENTERPRISE search"), ClassName);
    m_enterpriseSearchDataRetrievalWatcher = makeWatcher();
    m_enterpriseSearching = true;
    if (const auto d = delegate()) {
        d->contactsSearchManagerDidStartEnterpriseSearch();
    }
    VQX3Analytics::reportContactsSearch(1);
    m_enterpriseSearchStartDate.start();
}

void VQX3ContactSearchRequest::failWithoutService(bool enterprise) {
    const auto watcher = enterprise ? m_enterpriseSearchDataRetrievalWatcher : m_localSearchDataRetrievalWatcher;
    dispatchMain([weak = weak_from_this(), watcher, enterprise] {
        const auto self = weak.lock();
        if (!self || watcher != (enterprise ? self->m_enterpriseSearchDataRetrievalWatcher
                                            : self->m_localSearchDataRetrievalWatcher)) {
            return; // searched again or cancelled meanwhile
        }
        self->searchDidFail(
            enterprise,
            VQX3ContactsManager::makeError(VQX3ContactsManager::NotConnected, QStringLiteral("No contact service")),
            false);
    });
}

void VQX3ContactSearchRequest::stopWatchers() {
    m_localSearching = false;
    m_enterpriseSearching = false;
    for (auto* watcher : {&m_localSearchDataRetrievalWatcher, &m_enterpriseSearchDataRetrievalWatcher}) {
        if (*watcher) {
            (*watcher)->cancel();
            // A fresh one for the next search: a cancelled watcher tells nothing more.
            *watcher = nullptr;
        }
    }
}

void VQX3ContactSearchRequest::cancelSearch() {
    VQX3Log::debug(QStringLiteral("[%@] Cancel search"), ClassName);
    // The SDK's watchers stop silently: a directory search given up on is measured here.
    if (m_enterpriseSearching) {
        VQX3Analytics::reportEnterpriseContactsSearchCanceledAfterDuration(enterpriseSearchSeconds());
    }
    removeAllContacts();
    stopWatchers();
    if (const auto d = delegate()) {
        d->contactsSearchManagerDidCancelSearch();
    }
}

void VQX3ContactSearchRequest::removeAllContacts() {
    // A result may have been taken into the list meanwhile: the list keeps its subscription.
    for (const auto& contact : std::exchange(m_followedContacts, {})) {
        if (!m_contactsManager.isListContact(contact)) {
            contact->unsubscribeFromPresence();
        }
    }
    m_localSearchedContacts.clear();
    m_enterpriseSearchedContacts.clear();
}

void VQX3ContactSearchRequest::dataRetrievalWatcherDidComplete(
    const std::shared_ptr<KXContactDataRetrievalWatcher>& watcher) {
    if (!watcher) {
        return;
    }
    if (watcher == m_localSearchDataRetrievalWatcher && m_localSearching) {
        localSearchDidComplete(watcher->snapshot());
    } else if (watcher == m_enterpriseSearchDataRetrievalWatcher && m_enterpriseSearching) {
        enterpriseSearchDidComplete(watcher->snapshot());
    }
}

void VQX3ContactSearchRequest::localSearchDidComplete(const QList<std::shared_ptr<KXContact>>& items) {
    m_localSearching = false;
    VQX3Log::debug(QStringLiteral("[%@] LOCAL search data retrieval watcher did complete with: %ld contacts"),
                   ClassName, qint64(items.size()));
    for (const auto& item : items) {
        VQX3ContactPtr contact = m_contactsManager.localContactMatchedToContact(item);
        if (!contact) {
            contact = m_contactsManager.vqx3ContactForKXContact(item, false);
        }
        if (contact && !m_localSearchedContacts.contains(contact)) {
            m_localSearchedContacts.append(contact);
        }
    }
    const auto sorted = m_contactsManager.sortedContactsArrayFromArray(m_localSearchedContacts);
    if (const auto d = delegate()) {
        d->contactsSearchManagerDidLoadLocalContacts(sorted, std::nullopt);
    }
}

void VQX3ContactSearchRequest::enterpriseSearchDidComplete(const QList<std::shared_ptr<KXContact>>& items) {
    m_enterpriseSearching = false;
    VQX3Log::debug(QStringLiteral("[%@] ENTERPRISE search data retrieval watcher did complete with: %ld contacts"),
                   ClassName, qint64(items.size()));
    for (const auto& item : items) {
        // The list's own wrapper where the directory gives one of the list's contacts.
        const VQX3ContactPtr contact = m_contactsManager.vqx3ContactForKXContact(item, true);
        if (!contact || m_enterpriseSearchedContacts.contains(contact)) {
            continue;
        }
        // List contacts follow their presence through the list already.
        if (contact->isEnterpriseSearchResult() && !m_followedContacts.contains(contact)) {
            m_followedContacts.append(contact);
            contact->subscribeForPresence();
        }
        m_enterpriseSearchedContacts.append(contact);
    }
    const auto sorted = m_contactsManager.sortedContactsArrayFromArray(m_enterpriseSearchedContacts);
    // Which messaging actions a directory result offers depends on its checked addresses.
    m_contactsManager.validateContactsMessagingAddresses(sorted);
    if (const auto d = delegate()) {
        d->contactsSearchManagerDidLoadEnterpriseContacts(sorted, std::nullopt);
    }
    VQX3Analytics::reportEnterpriseContactsSearchDuration(enterpriseSearchSeconds());
}

void VQX3ContactSearchRequest::dataRetrievalWatcherDidFailWithError(
    const std::shared_ptr<KXContactDataRetrievalWatcher>& watcher, const Error& error) {
    const bool local = watcher && watcher == m_localSearchDataRetrievalWatcher && m_localSearching;
    const bool enterprise = watcher && watcher == m_enterpriseSearchDataRetrievalWatcher && m_enterpriseSearching;
    if (!local && !enterprise) {
        return;
    }
    if (error.domain() == KXErrorDomain && error.code() == directorySearchCancelledCode) {
        if (local) {
            m_localSearching = false;
            VQX3Log::debug(QStringLiteral("[%@] LOCAL search data retrieval watcher did cancel"), ClassName);
        } else {
            m_enterpriseSearching = false;
            VQX3Log::debug(QStringLiteral("[%@] ENTERPRISE search data retrieval watcher did cancel"), ClassName);
            VQX3Analytics::reportEnterpriseContactsSearchCanceledAfterDuration(enterpriseSearchSeconds());
        }
        return;
    }
    searchDidFail(enterprise, error, true);
}

void VQX3ContactSearchRequest::searchDidFail(bool enterprise, const Error& error, bool measured) {
    (enterprise ? m_enterpriseSearching : m_localSearching) = false;
    VQX3Log::error(enterprise ? QStringLiteral("[%@] ENTERPRISE search data retrieval watcher did fail with error: %@")
                              : QStringLiteral("[%@] LOCAL search data retrieval watcher did fail with error: %@"),
                   ClassName, error.description());
    if (const auto d = delegate()) {
        if (enterprise) {
            d->contactsSearchManagerDidLoadEnterpriseContacts({}, error);
        } else {
            d->contactsSearchManagerDidLoadLocalContacts({}, error);
        }
    }
    if (measured) {
        VQX3Analytics::reportContactsSearchDidFail(enterprise ? 1 : 0, error);
    }
}
