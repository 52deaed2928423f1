#include "VQX3QuickContactSearchProvider.h"

#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLErrorUtilities.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"

Error VQX3CancellationError() { return VQXLErrorUtilities::errorWithErrno(89); }

// --- Request ------------------------------------------------------------------------------

std::shared_ptr<VQX3QuickContactSearchProvider::Request> VQX3QuickContactSearchProvider::Request::create(
    const QSet<QString>& queries, KXContactResolveContactsScope scope, KXContactSearchLocation location,
    std::shared_ptr<KXContactService> contactService, CompletionHandler completionHandler) {
    const QString operation = QStringLiteral("initWithQueries:scope:location:contactService:completionHandler:");
    if (!contactService) {
        VQX3Log::invalidParameter(ClassName, operation, QStringLiteral("contactService"));
        return nullptr;
    }
    if (!completionHandler) {
        VQX3Log::invalidParameter(ClassName, operation, QStringLiteral("completionHandler"));
        return nullptr;
    }
    QList<std::shared_ptr<KXContactSearchQueryWatcherPair>> searches;
    searches.reserve(queries.size());
    for (const auto& query : queries) {
        auto pair = std::make_shared<KXContactSearchQueryWatcherPair>();
        pair->setQueryString(query);
        pair->setDataRetrievalWatcher(std::make_shared<KXContactDataRetrievalWatcher>());
        searches.append(pair);
    }
    auto request = std::make_shared<Request>(Passkey{}, std::move(searches), scope, location, std::move(contactService),
                                             std::move(completionHandler));
    for (const auto& pair : request->searches()) {
        pair->dataRetrievalWatcher()->addDelegate(request);
    }
    return request;
}

VQX3QuickContactSearchProvider::Request::Request(Passkey,
                                                 QList<std::shared_ptr<KXContactSearchQueryWatcherPair>> searches,
                                                 KXContactResolveContactsScope scope, KXContactSearchLocation location,
                                                 std::shared_ptr<KXContactService> contactService,
                                                 CompletionHandler completionHandler)
    : KXContactResolveContactsRequest(std::move(searches), scope, location),
      m_completionHandler(std::move(completionHandler)), m_contactService(std::move(contactService)) {
    m_contacts.reserve(this->searches().size());
    m_errors.reserve(this->searches().size());
}

VQX3QuickContactSearchProvider::Request::~Request() {
    // A request that goes away unfinished cancels itself.
    cancel();
}

void VQX3QuickContactSearchProvider::Request::start() {
    if (started() || completed()) {
        return;
    }
    m_startDate = QDateTime::currentDateTimeUtc();
    if (searches().isEmpty()) {
        executeCompletionHandler();
        return;
    }
    m_contactService->resolveContacts(shared_from_this());
}

void VQX3QuickContactSearchProvider::Request::cancel() {
    if (completed()) {
        return;
    }
    const Error cancelled = VQX3CancellationError();
    // Not while going away: the watchers drop a delegate that is gone by themselves.
    const std::shared_ptr<KXContactDataRetrievalWatcherDelegate> self = weak_from_this().lock();
    for (const auto& pair : searches()) {
        const auto watcher = pair->dataRetrievalWatcher();
        if (self) {
            watcher->removeDelegate(self);
        }
        const QString query = pair->queryString();
        if (!watcher->completed() && !m_errors.contains(query)) {
            watcher->cancel();
            m_errors.insert(query, cancelled);
            m_contacts.remove(query);
        }
    }
    executeCompletionHandler();
}

void VQX3QuickContactSearchProvider::Request::executeCompletionHandler() {
    if (auto handler = std::exchange(m_completionHandler, nullptr)) {
        handler(*this);
    }
}

QString VQX3QuickContactSearchProvider::Request::queryOfWatcher(
    const std::shared_ptr<KXContactDataRetrievalWatcher>& watcher) const {
    for (const auto& pair : searches()) {
        if (pair->dataRetrievalWatcher() == watcher) {
            return pair->queryString();
        }
    }
    return {};
}

void VQX3QuickContactSearchProvider::Request::completeWhenFinished() {
    for (const auto& pair : searches()) {
        if (!pair->dataRetrievalWatcher()->completed() && !m_errors.contains(pair->queryString())) {
            return;
        }
    }
    executeCompletionHandler();
}

void VQX3QuickContactSearchProvider::Request::dataRetrievalWatcherDidComplete(
    const std::shared_ptr<KXContactDataRetrievalWatcher>& watcher) {
    if (completed()) {
        return;
    }
    const QString query = queryOfWatcher(watcher);
    if (!query.isNull()) {
        m_errors.remove(query);
        m_contacts.insert(query, watcher->snapshot());
    }
    completeWhenFinished();
}

void VQX3QuickContactSearchProvider::Request::dataRetrievalWatcherDidFailWithError(
    const std::shared_ptr<KXContactDataRetrievalWatcher>& watcher, const Error& error) {
    if (completed()) {
        return;
    }
    const QString query = queryOfWatcher(watcher);
    if (!query.isNull()) {
        m_contacts.remove(query);
        m_errors.insert(query, error);
    }
    completeWhenFinished();
}

// --- Provider -----------------------------------------------------------------------------

std::shared_ptr<VQX3QuickContactSearchProvider>
VQX3QuickContactSearchProvider::create(std::shared_ptr<KXContactService> service) {
    if (!service) {
        VQX3Log::invalidParameter(ClassName, QStringLiteral("initWithContactService:"),
                                  QStringLiteral("contactService"));
        return nullptr;
    }
    return std::make_shared<VQX3QuickContactSearchProvider>(std::move(service));
}

VQX3QuickContactSearchProvider::VQX3QuickContactSearchProvider(std::shared_ptr<KXContactService> service)
    : m_service(std::move(service)) {
    m_requests.reserve(32);
}

VQX3QuickContactSearchProvider::~VQX3QuickContactSearchProvider() { cancelAll(); }

std::shared_ptr<VQX3QuickContactSearchRequest>
VQX3QuickContactSearchProvider::search(const QSet<QString>& queries, KXContactResolveContactsScope scope,
                                       KXContactSearchLocation location,
                                       VQX3QuickContactSearchRequest::Completion completion) {
    if (!completion) {
        VQX3Log::invalidParameter(ClassName, QStringLiteral("search:scope:location:completionHandler:"),
                                  QStringLiteral("completionHandler"));
        return nullptr;
    }
    const std::weak_ptr<int> alive = m_alive;
    auto request = Request::create(queries, scope, location, m_service, [this, alive, completion](Request& done) {
        // The request stays held until its caller has heard.
        const auto keep = done.weak_from_this().lock();
        completion(done.contacts(), done.errors());
        if (!alive.expired()) {
            m_requests.removeIf([&](const auto& request) { return request.get() == &done; });
        }
    });
    if (!request) {
        return nullptr;
    }
    m_requests.append(request);
    request->start();
    return request;
}

void VQX3QuickContactSearchProvider::cancelAll() {
    const auto requests = std::exchange(m_requests, {});
    for (const auto& request : requests) {
        request->cancel();
    }
}
