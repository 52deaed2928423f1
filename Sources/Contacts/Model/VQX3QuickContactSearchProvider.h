#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/VornuKexcore/Contacts/KXContactSearch.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class KXContactService;

// What the resolver holds of a running search: it completes exactly once, with each
// query's contacts or error, or, when cancelled, with the cancellation error (system
// error 89) for every query still open.
class VQX3QuickContactSearchRequest {
public:
    using Completion = std::function<void(const QHash<QString, QList<std::shared_ptr<KXContact>>>& contacts,
                                          const QHash<QString, Error>& errors)>;
    virtual ~VQX3QuickContactSearchRequest() = default;
    virtual void cancel() = 0;
    virtual bool completed() const = 0;
    virtual bool started() const = 0;
};

// Searches the SDK contact service for numbers or handles: each search is one SDK
// resolve request with one watcher per query. Running requests are held until they
// report; a provider that goes away cancels them, so every caller hears once.
class VQX3QuickContactSearchProvider {
public:
    inline static const QString ClassName = QStringLiteral("VQX3QuickContactSearchProvider");
    class Request;

    // No provider without a service (logged).
    static std::shared_ptr<VQX3QuickContactSearchProvider> create(std::shared_ptr<KXContactService> service);
    explicit VQX3QuickContactSearchProvider(std::shared_ptr<KXContactService> service);
    ~VQX3QuickContactSearchProvider();
    VQX3QuickContactSearchProvider(const VQX3QuickContactSearchProvider&) = delete;
    VQX3QuickContactSearchProvider& operator=(const VQX3QuickContactSearchProvider&) = delete;

    // The started request, or none when the completion is missing or there is no
    // service (logged). An empty set of queries completes at once with nothing.
    std::shared_ptr<VQX3QuickContactSearchRequest> search(const QSet<QString>& queries,
                                                          KXContactResolveContactsScope scope,
                                                          KXContactSearchLocation location,
                                                          VQX3QuickContactSearchRequest::Completion completion);
    std::shared_ptr<KXContactService> contactService() const { return m_service; }
    int requestsCount() const { return int(m_requests.size()); }
    // Cancels every running request (each caller hears once, with cancellation errors).
    void cancelAll();

private:
    std::shared_ptr<KXContactService> m_service;
    QList<std::shared_ptr<Request>> m_requests;
    // Lets a request's completion tell whether the provider is still there.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

// One SDK resolve request for a set of queries: the pairs of query and watcher are the
// SDK request's searches, and the request is the delegate of every watcher. A query has
// at most one of contacts and an error; the latest report of its watcher decides which.
class VQX3QuickContactSearchProvider::Request final : public VQX3QuickContactSearchRequest,
                                                      public KXContactResolveContactsRequest,
                                                      public KXContactDataRetrievalWatcherDelegate,
                                                      public std::enable_shared_from_this<Request> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3QuickContactSearchRequest");
    using CompletionHandler = std::function<void(Request&)>;

    // None when the service or the completion handler is missing (logged).
    static std::shared_ptr<Request> create(const QSet<QString>& queries, KXContactResolveContactsScope scope,
                                           KXContactSearchLocation location,
                                           std::shared_ptr<KXContactService> contactService,
                                           CompletionHandler completionHandler);
    ~Request() override;

    void start();
    void cancel() override;
    bool completed() const override { return !m_completionHandler; }
    bool started() const override { return m_startDate.isValid(); }
    void executeCompletionHandler();

    const QHash<QString, QList<std::shared_ptr<KXContact>>>& contacts() const { return m_contacts; }
    const QHash<QString, Error>& errors() const { return m_errors; }
    std::shared_ptr<KXContactService> contactService() const { return m_contactService; }
    QDateTime startDate() const { return m_startDate; }

    // KXContactDataRetrievalWatcherDelegate
    void dataRetrievalWatcherDidComplete(const std::shared_ptr<KXContactDataRetrievalWatcher>& watcher) override;
    void dataRetrievalWatcherDidFailWithError(const std::shared_ptr<KXContactDataRetrievalWatcher>& watcher,
                                              const Error& error) override;

private:
    struct Passkey {};

public:
    Request(Passkey, QList<std::shared_ptr<KXContactSearchQueryWatcherPair>> searches,
            KXContactResolveContactsScope scope, KXContactSearchLocation location,
            std::shared_ptr<KXContactService> contactService, CompletionHandler completionHandler);

private:
    QString queryOfWatcher(const std::shared_ptr<KXContactDataRetrievalWatcher>& watcher) const;
    void completeWhenFinished();

    QHash<QString, QList<std::shared_ptr<KXContact>>> m_contacts;
    QHash<QString, Error> m_errors;
    CompletionHandler m_completionHandler;
    std::shared_ptr<KXContactService> m_contactService;
    QDateTime m_startDate;
};

// The operation-cancelled error (system error number 89).
Error VQX3CancellationError();
