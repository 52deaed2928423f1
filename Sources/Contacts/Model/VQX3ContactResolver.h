#pragma once

#include "VQX3Contact.h"
#include "VQX3QuickContactSearchProvider.h"
#include "VQX3QuickSearchCache.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class KXContactService;
class VQX3ContactResolver;

class VQX3ContactResolverDelegate {
public:
    virtual ~VQX3ContactResolverDelegate() = default;
    // The wrapper for a best match: the list's own when there is one.
    virtual VQX3ContactPtr
    contactResolverDidRequestContactForBestContactMatch(VQX3ContactResolver& resolver,
                                                        const std::shared_ptr<KXContact>& contact) = 0;
};

// One resolution of a set of queries: cache first, then one provider pass (two for
// location All: the local cache, then the network for what is still open), the best
// match per query, the cache store. Completes exactly once.
class VQX3ContactResolverRequest : public std::enable_shared_from_this<VQX3ContactResolverRequest> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ContactResolverRequest");
    using Completion = std::function<void(VQX3ContactResolverRequest&)>;
    using MakeContact = std::function<VQX3ContactPtr(const std::shared_ptr<KXContact>&)>;

    // Without queries or without a completion no request is made (the missing argument
    // is logged).
    static std::shared_ptr<VQX3ContactResolverRequest> create(QSet<QString> queries, unsigned scope, unsigned location,
                                                              std::shared_ptr<VQX3QuickSearchCache> cache,
                                                              std::shared_ptr<VQX3QuickContactSearchProvider> provider,
                                                              MakeContact makeContact, Completion completion);
    VQX3ContactResolverRequest(QSet<QString> queries, unsigned scope, unsigned location,
                               std::shared_ptr<VQX3QuickSearchCache> cache,
                               std::shared_ptr<VQX3QuickContactSearchProvider> provider, MakeContact makeContact,
                               Completion completion);
    ~VQX3ContactResolverRequest();

    QSet<QString> queries() const { return m_queries; }
    bool started() const { return m_startDate.isValid(); }
    bool completed() const { return !m_completion; }
    const QHash<QString, VQX3ContactPtr>& contacts() const { return m_contacts; }
    const QHash<QString, Error>& errors() const { return m_errors; }

    void start();
    void cancel();

    // The best of several candidates for one query (no match: empty); the steps are
    // logged at debug level as called from the given request description.
    static std::shared_ptr<KXContact> bestContactMatch(const QList<std::shared_ptr<KXContact>>& candidates,
                                                       const QString& query, unsigned scope,
                                                       const QString& calledFrom = ClassName);
    // "VQX3ContactResolverRequest=<address>".
    QString description() const;

private:
    void
    search(const QSet<QString>& open, unsigned location,
           std::function<void(const QHash<QString, QList<std::shared_ptr<KXContact>>>&, const QHash<QString, Error>&)>
               done);
    VQX3ContactPtr cacheBestContactMatch(const std::shared_ptr<KXContact>& match, const QString& query);
    void executeCompletionHandler();

    QSet<QString> m_queries;
    unsigned m_scope;
    unsigned m_location;
    std::shared_ptr<VQX3QuickSearchCache> m_cache;
    std::shared_ptr<VQX3QuickContactSearchProvider> m_provider;
    MakeContact m_makeContact;
    Completion m_completion;
    QHash<QString, VQX3ContactPtr> m_contacts;
    QHash<QString, Error> m_errors;
    std::shared_ptr<VQX3QuickContactSearchRequest> m_providerRequest;
    QDateTime m_startDate;
    quint64 m_cacheGeneration = 0; // the cache's generation when the search began
};

// Turns numbers and handles into contacts for the whole program. Identical queries
// are never searched twice at once: a request that shares a query with a running one
// waits for it and then usually finds the answer in the cache. Every caller's
// completion runs once, later on the main thread (at once for an empty query), while
// the resolver lives; a resolver that goes away answers nobody.
class VQX3ContactResolver : public std::enable_shared_from_this<VQX3ContactResolver> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ContactResolver");
    using Handler = std::function<void(const VQX3ContactPtr& contact, const std::optional<Error>& error)>;
    using BatchHandler =
        std::function<void(const QHash<QString, VQX3ContactPtr>& contacts, const QHash<QString, Error>& errors)>;

    VQX3ContactResolver(std::weak_ptr<VQX3ContactResolverDelegate> delegate,
                        std::shared_ptr<VQX3QuickSearchCache> cache);
    ~VQX3ContactResolver();

    std::shared_ptr<VQX3QuickSearchCache> quickSearchCache() const { return m_cache; }
    unsigned searchLocation() const { return m_searchLocation; }
    // Cancels every request (their callers get the cancellation error), empties the
    // cache and searches through the given service (none: nothing is searched).
    void configureWithContactService(const std::shared_ptr<KXContactService>& service, unsigned searchLocation);
    void resolveContacts(const QSet<QString>& queries, unsigned scope, BatchHandler handler);
    void resolveContact(const QString& query, unsigned scope, Handler handler);
    void cancelRequests();
    int pendingRequestsCount() const { return m_pending.size(); }
    int requestsInProgressCount() const { return m_inProgress.size(); }

private:
    void startRequests();

    std::weak_ptr<VQX3ContactResolverDelegate> m_delegate;
    std::shared_ptr<VQX3QuickSearchCache> m_cache;
    std::shared_ptr<VQX3QuickContactSearchProvider> m_provider;
    unsigned m_searchLocation = 2;
    QList<std::shared_ptr<VQX3ContactResolverRequest>> m_pending;
    QList<std::shared_ptr<VQX3ContactResolverRequest>> m_inProgress;
    QSet<QString> m_queriesInProgress;
};
