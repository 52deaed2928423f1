#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/VornuKexcore/Contacts/KXContactSearch.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class KXContactService;

// One SDK resolve request for a set of queries, with one watcher per query. It
// completes exactly once: with each query's contacts or error, or, when cancelled,
// with the cancellation error (system error 89) for every query still open.
class VQX3QuickContactSearchRequest {
public:
    using Completion = std::function<void(const QHash<QString, QList<std::shared_ptr<KXContact>>>& contacts,
                                          const QHash<QString, Error>& errors)>;
    virtual ~VQX3QuickContactSearchRequest() = default;
    virtual void cancel() = 0;
    virtual bool completed() const = 0;
};

class VQX3QuickContactSearchProvider {
public:
    explicit VQX3QuickContactSearchProvider(std::shared_ptr<KXContactService> service);
    ~VQX3QuickContactSearchProvider();
    VQX3QuickContactSearchProvider(const VQX3QuickContactSearchProvider&) = delete;
    VQX3QuickContactSearchProvider& operator=(const VQX3QuickContactSearchProvider&) = delete;

    std::shared_ptr<VQX3QuickContactSearchRequest> search(const QSet<QString>& queries,
                                                          KXContactResolveContactsScope scope,
                                                          KXContactSearchLocation location,
                                                          VQX3QuickContactSearchRequest::Completion completion);
    void cancelAll();

private:
    std::shared_ptr<KXContactService> m_service;
    QList<std::weak_ptr<VQX3QuickContactSearchRequest>> m_requests;
};

// The operation-cancelled error (system error number 89).
Error VQX3CancellationError();
