#include "VQX3ContactResolver.h"
#include "VQX3KXDescriptions.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "Sources/Core/VQX3ValueToString.h"
#include "Sources/Support/VQX3NSString.h"

#include <cmath>

namespace {

// Queries are numbers and addresses: they reach the log only in confidential form.
QString resolverEncoded(const QString& query) { return VQX3NSString::encodeConfidentialDataWithDefaultMethod(query); }

QStringList resolverQueriesForLog(const QSet<QString>& queries) {
    QStringList encoded;
    for (const auto& query : queries) {
        encoded << resolverEncoded(query);
    }
    encoded.sort();
    return encoded;
}

QVariantMap resolverContactsForLog(const QHash<QString, VQX3ContactPtr>& contacts) {
    QVariantMap described;
    for (auto it = contacts.cbegin(); it != contacts.cend(); ++it) {
        described.insert(resolverEncoded(it.key()), it.value() ? it.value()->description() : QStringLiteral("(null)"));
    }
    return described;
}

QVariantMap resolverErrorsForLog(const QHash<QString, Error>& errors) {
    QVariantMap described;
    for (auto it = errors.cbegin(); it != errors.cend(); ++it) {
        described.insert(resolverEncoded(it.key()), it.value().description());
    }
    return described;
}

QVariantMap resolverFoundForLog(const QHash<QString, QList<std::shared_ptr<KXContact>>>& found) {
    QVariantMap described;
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        QStringList contacts;
        for (const auto& contact : it.value()) {
            contacts << VQX3KXDescriptions::description(contact);
        }
        described.insert(resolverEncoded(it.key()), contacts);
    }
    return described;
}

} // namespace

// --- Request ---------------------------------------------------------------------------

VQX3ContactResolverRequest::VQX3ContactResolverRequest(QSet<QString> queries, unsigned scope, unsigned location,
                                                       std::shared_ptr<VQX3QuickSearchCache> cache,
                                                       std::shared_ptr<VQX3QuickContactSearchProvider> provider,
                                                       MakeContact makeContact, Completion completion)
    : m_queries(std::move(queries)), m_scope(scope), m_location(location), m_cache(std::move(cache)),
      m_provider(std::move(provider)), m_makeContact(std::move(makeContact)), m_completion(std::move(completion)) {}

std::shared_ptr<VQX3ContactResolverRequest> VQX3ContactResolverRequest::create(
    QSet<QString> queries, unsigned scope, unsigned location, std::shared_ptr<VQX3QuickSearchCache> cache,
    std::shared_ptr<VQX3QuickContactSearchProvider> provider, MakeContact makeContact, Completion completion) {
    static const QString operation =
        QStringLiteral("initWithQueries:scope:location:quickSearchCache:searchProvider:delegate:completionHandler:");
    if (queries.isEmpty()) {
        VQX3Log::invalidParameter(ClassName, operation, QStringLiteral("queries"));
        return nullptr;
    }
    if (!completion) {
        VQX3Log::invalidParameter(ClassName, operation, QStringLiteral("completionHandler"));
        return nullptr;
    }
    return std::make_shared<VQX3ContactResolverRequest>(std::move(queries), scope, location, std::move(cache),
                                                        std::move(provider), std::move(makeContact),
                                                        std::move(completion));
}

QString VQX3ContactResolverRequest::description() const {
    return cocoaFormat(QStringLiteral("%@=%p"), ClassName, static_cast<const void*>(this));
}

VQX3ContactResolverRequest::~VQX3ContactResolverRequest() {
    // A request that goes away unfinished cancels itself; its completion is not run
    // from a destructor.
    m_completion = nullptr;
    if (m_providerRequest) {
        m_providerRequest->cancel();
    }
}

void VQX3ContactResolverRequest::start() {
    if (started() || completed()) {
        return;
    }
    VQX3Log::debug(QStringLiteral("[%@] Starting search. { Called from: %@ }"), ClassName, description());
    m_startDate = QDateTime::currentDateTimeUtc();
    QSet<QString> open = m_queries;
    if (m_cache) {
        m_cacheGeneration = m_cache->generation();
        for (const auto& query : m_queries) {
            if (auto contact = m_cache->fetchEnterpriseContact(query, m_scope)) {
                m_contacts.insert(query, contact);
                open.remove(query);
            }
        }
        if (!m_contacts.isEmpty()) {
            VQX3Log::debug(QStringLiteral("[%@] Contacts found in cache: %@. { Called from: %@ }"), ClassName,
                           resolverContactsForLog(m_contacts), description());
        }
    }
    if (open.isEmpty() || !m_provider || !m_makeContact) {
        // Answered from the cache, or nothing to search with: later, never inside start().
        dispatchMain([weak = weak_from_this()] {
            if (const auto self = weak.lock()) {
                self->executeCompletionHandler();
            }
        });
        return;
    }
    if (m_location != 2) {
        search(open, m_location, [this, open](const auto& found, const auto& errors) {
            for (const auto& query : open) {
                if (auto contact = cacheBestContactMatch(
                        bestContactMatch(found.value(query), query, m_scope, description()), query)) {
                    m_contacts.insert(query, contact);
                } else if (errors.contains(query)) {
                    m_errors.insert(query, errors.value(query));
                }
            }
            executeCompletionHandler();
        });
        return;
    }
    search(open, 0, [this, open](const auto& found, const auto&) {
        QHash<QString, std::shared_ptr<KXContact>> fallbacks;
        QSet<QString> remaining = open;
        for (const auto& query : open) {
            const auto match = bestContactMatch(found.value(query), query, m_scope, description());
            if (match && match->hasContactSourceType(KXContactSourceType::Enterprise)) {
                if (auto contact = cacheBestContactMatch(match, query)) {
                    m_contacts.insert(query, contact);
                    remaining.remove(query);
                }
            } else if (match) {
                fallbacks.insert(query, match);
            }
        }
        if (remaining.isEmpty()) {
            executeCompletionHandler();
            return;
        }
        search(remaining, 1, [this, remaining, fallbacks](const auto& network, const auto& errors) {
            for (const auto& query : remaining) {
                auto match = bestContactMatch(network.value(query), query, m_scope, description());
                if (!match) {
                    match = fallbacks.value(query);
                }
                if (auto contact = cacheBestContactMatch(match, query)) {
                    m_contacts.insert(query, contact);
                } else if (errors.contains(query)) {
                    m_errors.insert(query, errors.value(query));
                }
            }
            executeCompletionHandler();
        });
    });
}

void VQX3ContactResolverRequest::search(
    const QSet<QString>& open, unsigned location,
    std::function<void(const QHash<QString, QList<std::shared_ptr<KXContact>>>&, const QHash<QString, Error>&)> done) {
    VQX3Log::debug(QStringLiteral("[%@] Starting provider search with location: '%@' and queries: %@. { Called from: "
                                  "%@ }"),
                   ClassName, VQX3ValueToString::stringWithKXContactSearchLocation(int(location)),
                   resolverQueriesForLog(open), description());
    std::weak_ptr<VQX3ContactResolverRequest> weak = weak_from_this();
    m_providerRequest = m_provider->search(
        open, KXContactResolveContactsScope(m_scope), KXContactSearchLocation(location),
        [weak, done](const auto& contacts, const auto& errors) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            self->m_providerRequest.reset();
            if (self->completed()) {
                return;
            }
            VQX3Log::debug(QStringLiteral("[%@] Provider search completed with contacts: %@ "
                                          "errors: %@. { Called from: %@ }"),
                           ClassName, resolverFoundForLog(contacts), resolverErrorsForLog(errors), self->description());
            done(contacts, errors);
        });
}

std::shared_ptr<KXContact>
VQX3ContactResolverRequest::bestContactMatch(const QList<std::shared_ptr<KXContact>>& candidates, const QString& query,
                                             unsigned scope, const QString& calledFrom) {
    VQX3Log::debug(QStringLiteral("[%@] Search best contact match from: %lu contacts. { Called from: %@ }"), ClassName,
                   quint64(candidates.size()), calledFrom);
    if (candidates.size() <= 1) {
        return candidates.value(0);
    }
    QList<std::shared_ptr<KXContact>> enterprise;
    QList<std::shared_ptr<KXContact>> local;
    for (const auto& candidate : candidates) {
        if (candidate) {
            (candidate->hasContactSourceType(KXContactSourceType::Enterprise) ? enterprise : local).append(candidate);
        }
    }
    const auto& pool = enterprise.isEmpty() ? local : enterprise;
    if (pool.size() == 1) {
        return pool.first();
    }
    // The tie-break among several.
    if (pool.isEmpty()) {
        VQX3Log::debug(QStringLiteral("[%@] Contacts array is empty or nil. No match found.. { Called from: %@ }"),
                       ClassName, calledFrom);
        return nullptr;
    }
    if (query.size() < 10 && scope == 0) {
        VQX3Log::debug(
            QStringLiteral("[%@] Query string is less than 10 symbols. No match found.. { Called from: %@ }"),
            ClassName, calledFrom);
        return nullptr;
    }
    const QString lastName = pool.first()->lastName();
    for (const auto& candidate : pool) {
        if (candidate->lastName() != lastName) {
            return nullptr;
        }
    }
    for (const auto& candidate : pool) {
        if (candidate->hasPicture()) {
            return candidate;
        }
    }
    return nullptr;
}

VQX3ContactPtr VQX3ContactResolverRequest::cacheBestContactMatch(const std::shared_ptr<KXContact>& match,
                                                                 const QString& query) {
    if (!match) {
        return nullptr;
    }
    // A cache emptied while this search ran (the contact list was built meanwhile) does
    // not take what was found for the state before: the answer goes to this caller only.
    const auto cache = m_cache && m_cache->generation() == m_cacheGeneration ? m_cache : nullptr;
    VQX3ContactPtr contact = cache ? cache->fetchContact(match) : nullptr;
    if (!contact) {
        contact = m_makeContact ? m_makeContact(match) : nullptr;
        if (contact && cache) {
            cache->storeContact(contact);
        }
    }
    if (contact && cache && contact->isEnterpriseContact() && !query.isEmpty()) {
        cache->storeEnterpriseContact(contact, m_scope, query);
    }
    return contact;
}

void VQX3ContactResolverRequest::cancel() {
    if (completed()) {
        return;
    }
    for (const auto& query : m_queries) {
        if (!m_contacts.contains(query)) {
            m_errors.insert(query, VQX3CancellationError());
        }
    }
    auto providerRequest = std::exchange(m_providerRequest, nullptr);
    executeCompletionHandler();
    if (providerRequest) {
        providerRequest->cancel();
    }
}

void VQX3ContactResolverRequest::executeCompletionHandler() {
    if (started()) {
        VQX3Log::debug(QStringLiteral("[%@] Search time: %fs. { Called from: %@ }"), ClassName,
                       std::abs(double(m_startDate.msecsTo(QDateTime::currentDateTimeUtc())) / 1000.0), description());
    }
    auto completion = std::exchange(m_completion, nullptr);
    if (completion) {
        completion(*this);
    }
}

// --- Resolver ----------------------------------------------------------------------------

VQX3ContactResolver::VQX3ContactResolver(std::weak_ptr<VQX3ContactResolverDelegate> delegate,
                                         std::shared_ptr<VQX3QuickSearchCache> cache)
    : m_delegate(std::move(delegate)), m_cache(cache ? std::move(cache) : std::make_shared<VQX3QuickSearchCache>()) {}

VQX3ContactResolver::~VQX3ContactResolver() {
    const auto requests = m_pending + m_inProgress;
    m_pending.clear();
    m_inProgress.clear();
    for (const auto& request : requests) {
        request->cancel();
    }
}

void VQX3ContactResolver::configureWithContactService(const std::shared_ptr<KXContactService>& service,
                                                      unsigned searchLocation) {
    cancelRequests();
    m_cache->clear();
    m_searchLocation = searchLocation;
    m_provider = service ? std::make_shared<VQX3QuickContactSearchProvider>(service) : nullptr;
}

void VQX3ContactResolver::resolveContacts(const QSet<QString>& queries, unsigned scope, BatchHandler handler) {
    if (queries.isEmpty()) {
        if (handler) {
            handler({}, {});
        }
        return;
    }
    std::weak_ptr<VQX3ContactResolver> weak = weak_from_this();
    const auto makeContact = [weak](const std::shared_ptr<KXContact>& contact) -> VQX3ContactPtr {
        const auto self = weak.lock();
        const auto delegate = self ? self->m_delegate.lock() : nullptr;
        return delegate ? delegate->contactResolverDidRequestContactForBestContactMatch(*self, contact) : nullptr;
    };
    auto request = VQX3ContactResolverRequest::create(
        queries, scope, m_searchLocation, m_cache, m_provider, makeContact,
        [weak, handler](VQX3ContactResolverRequest& done) {
            // A resolver that is going away (it cancels its requests then) answers nobody.
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            self->m_inProgress.removeIf([&](const auto& r) { return r.get() == &done; });
            self->m_pending.removeIf([&](const auto& r) { return r.get() == &done; });
            for (const auto& query : done.queries()) {
                self->m_queriesInProgress.remove(query);
            }
            VQX3Log::info(QStringLiteral("[%@] Request: {%@} completed with contacts: %@ errors: %@"), ClassName,
                          done.description(), resolverContactsForLog(done.contacts()),
                          resolverErrorsForLog(done.errors()));
            if (handler) {
                handler(done.contacts(), done.errors());
            }
            if (const auto alive = weak.lock()) {
                alive->startRequests();
            }
        });
    VQX3Log::info(
        QStringLiteral("[%@] Created new request: {%@} with scope: '%@' location: '%@' and queries: %@"), ClassName,
        request->description(), VQX3ValueToString::stringWithKXContactResolveContactsScope(int(scope)),
        VQX3ValueToString::stringWithKXContactSearchLocation(int(m_searchLocation)), resolverQueriesForLog(queries));
    m_pending.append(request);
    startRequests();
}

void VQX3ContactResolver::resolveContact(const QString& query, unsigned scope, Handler handler) {
    if (query.isEmpty()) {
        if (handler) {
            handler(nullptr, std::nullopt);
        }
        return;
    }
    resolveContacts({query}, scope, [query, handler](const auto& contacts, const auto& errors) {
        if (handler) {
            const auto error = errors.constFind(query);
            handler(contacts.value(query), error != errors.cend() ? std::optional<Error>(*error) : std::nullopt);
        }
    });
}

void VQX3ContactResolver::startRequests() {
    QList<std::shared_ptr<VQX3ContactResolverRequest>> chosen;
    for (const auto& request : std::as_const(m_pending)) {
        const auto queries = request->queries();
        if (queries.intersects(m_queriesInProgress)) {
            continue;
        }
        m_queriesInProgress.unite(queries);
        chosen.append(request);
    }
    for (const auto& request : chosen) {
        m_pending.removeAll(request);
        m_inProgress.append(request);
    }
    for (const auto& request : chosen) {
        request->start();
    }
}

void VQX3ContactResolver::cancelRequests() {
    const auto requests = m_inProgress + m_pending;
    m_inProgress.clear();
    m_pending.clear();
    m_queriesInProgress.clear();
    for (const auto& request : requests) {
        request->cancel();
    }
}
