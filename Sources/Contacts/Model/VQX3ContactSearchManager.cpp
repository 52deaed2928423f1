#include "VQX3ContactSearchManager.h"

#include "VQX3ContactsManager.h"

#include <QElapsedTimer>

#include "Platform/Foundation/Dispatch.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

class VQX3ContactSearchManager::Watch : public KXContactDataRetrievalWatcherDelegate {
public:
    std::shared_ptr<KXContactDataRetrievalWatcher> watcher;
    std::function<void(const QList<std::shared_ptr<KXContact>>&, const std::optional<Error>&)> done;
    bool enterprise = false;
    QElapsedTimer started;

    void dataRetrievalWatcherDidComplete(const std::shared_ptr<KXContactDataRetrievalWatcher>& w) override {
        finish(w->snapshot(), std::nullopt);
    }
    void dataRetrievalWatcherDidFailWithError(const std::shared_ptr<KXContactDataRetrievalWatcher>& w,
                                              const Error& error) override {
        finish(w->snapshot(), error);
    }
    void cancel() {
        // A directory search given up on before its answer is measured as cancelled.
        if (done && enterprise) {
            VQX3Analytics::reportEnterpriseContactsSearchCanceledAfterDuration(double(started.elapsed()) / 1000.0);
        }
        done = nullptr;
        if (watcher) {
            watcher->cancel();
        }
    }

private:
    void finish(const QList<std::shared_ptr<KXContact>>& items, const std::optional<Error>& error) {
        if (auto call = std::exchange(done, nullptr)) {
            call(items, error);
        }
    }
};

VQX3ContactSearchManager::VQX3ContactSearchManager(VQX3ContactsManager& manager) : m_manager(manager) {}

VQX3ContactSearchManager::~VQX3ContactSearchManager() { cancelSearch(); }

void VQX3ContactSearchManager::setContactService(const std::shared_ptr<KXContactService>& service) {
    cancelSearch();
    m_service = service;
}

bool VQX3ContactSearchManager::isSearching() const {
    return std::any_of(m_watches.begin(), m_watches.end(), [](const auto& watch) { return watch->done != nullptr; });
}

void VQX3ContactSearchManager::cancelSearch() {
    for (const auto& watch : std::exchange(m_watches, {})) {
        watch->cancel();
    }
    releaseResults();
}

void VQX3ContactSearchManager::releaseResults() {
    // A result may have been taken into the list meanwhile: the list keeps its own.
    for (const auto& contact : std::exchange(m_followedResults, {})) {
        if (!m_manager.isListContact(contact)) {
            contact->unsubscribeFromPresence();
        }
    }
}

void VQX3ContactSearchManager::followResults() {
    const auto copy = m_followedResults;
    for (const auto& contact : copy) {
        contact->subscribeForPresence();
    }
}

void VQX3ContactSearchManager::start(const std::shared_ptr<KXContactDataRetrievalWatcher>& watcher, Results results,
                                     bool enterprise) {
    auto watch = std::make_shared<Watch>();
    watch->watcher = watcher;
    watch->enterprise = enterprise;
    watch->started.start();
    VQX3Analytics::reportContactsSearch(enterprise ? 1 : 0);
    const QElapsedTimer started = watch->started;
    VQX3ContactsManager* manager = &m_manager;
    watch->done = [this, manager, results, enterprise, started](const QList<std::shared_ptr<KXContact>>& items,
                                                                const std::optional<Error>& error) {
        QList<VQX3ContactPtr> contacts;
        for (const auto& item : items) {
            VQX3ContactPtr contact = manager->wrappedContactContainingContact(item);
            if (!contact && enterprise) {
                contact = manager->localContactMatchedToContact(item);
            }
            if (!contact) {
                contact = VQX3Contact::create(item, enterprise);
            }
            if (contact && !contacts.contains(contact)) {
                contacts.append(contact);
            }
        }
        // Directory results that are not the list's own follow their presence while shown.
        if (enterprise) {
            for (const auto& contact : std::as_const(contacts)) {
                if (contact->isEnterpriseSearchResult() && !m_followedResults.contains(contact)) {
                    m_followedResults.append(contact);
                    contact->subscribeForPresence();
                }
            }
        }
        if (error && error->domain() == KXErrorDomain && error->code() == 907) {
            VQX3Log::info(QStringLiteral("[%@] Search cancelled"), ClassName);
            if (enterprise) {
                VQX3Analytics::reportEnterpriseContactsSearchCanceledAfterDuration(double(started.elapsed()) / 1000.0);
            }
        } else if (error) {
            VQX3Analytics::reportContactsSearchDidFail(enterprise ? 1 : 0, *error);
        } else if (enterprise) {
            VQX3Analytics::reportEnterpriseContactsSearchDuration(double(started.elapsed()) / 1000.0);
        }
        const auto sorted = manager->sortedContactsArrayFromArray(contacts);
        // Which messaging actions a directory result offers depends on its checked addresses.
        if (enterprise && !error) {
            manager->validateContactsMessagingAddresses(sorted);
        }
        if (results) {
            results(sorted, error);
        }
    };
    watcher->addDelegate(watch);
    m_watches.append(watch);
}

void VQX3ContactSearchManager::searchPhrase(const QString& phrase, Results local, Results enterprise) {
    cancelSearch();
    const auto notConnected = [](const Results& results) {
        if (results) {
            dispatchMain([results] {
                results({}, VQX3ContactsManager::makeError(VQX3ContactsManager::NotConnected,
                                                           QStringLiteral("No contact service")));
            });
        }
    };
    if (!m_service) {
        notConnected(local);
        notConnected(enterprise);
        return;
    }
    auto localWatcher = std::make_shared<KXContactDataRetrievalWatcher>();
    start(localWatcher, std::move(local), false);
    m_service->searchContacts(phrase, KXContactSearchScope::All, KXContactSearchLocation::LocalCache, MaxResults,
                              ChunkSize, localWatcher);
    if (!KXCapability::isAllowed(m_service->networkSearchContactCapability())) {
        if (enterprise) {
            dispatchMain([enterprise] { enterprise({}, std::nullopt); });
        }
        return;
    }
    auto enterpriseWatcher = std::make_shared<KXContactDataRetrievalWatcher>();
    start(enterpriseWatcher, std::move(enterprise), true);
    m_service->searchContacts(phrase, KXContactSearchScope::All, KXContactSearchLocation::Network, MaxResults,
                              ChunkSize, enterpriseWatcher);
}

void VQX3ContactSearchManager::enhancedSearch(const QString& name, const QString& location, const QString& department,
                                              Results enterprise) {
    cancelSearch();
    if (!m_service) {
        if (enterprise) {
            dispatchMain([enterprise] {
                enterprise({}, VQX3ContactsManager::makeError(VQX3ContactsManager::NotConnected,
                                                              QStringLiteral("No contact service")));
            });
        }
        return;
    }
    auto watcher = std::make_shared<KXContactDataRetrievalWatcher>();
    start(watcher, std::move(enterprise), true);
    m_service->searchContacts(KXContactSearchRequest(name, location, department, MaxResults, ChunkSize), watcher);
}
