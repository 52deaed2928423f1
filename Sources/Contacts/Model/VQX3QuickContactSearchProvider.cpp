#include "VQX3QuickContactSearchProvider.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"

Error VQX3CancellationError() {
    return Error(QStringLiteral("NSPOSIXErrorDomain"), 89, QStringLiteral("Operation canceled"));
}

namespace {

class QuickContactSearchRequest : public VQX3QuickContactSearchRequest,
                                  public KXContactDataRetrievalWatcherDelegate,
                                  public std::enable_shared_from_this<QuickContactSearchRequest> {
public:
    QuickContactSearchRequest(Completion completion) : m_completion(std::move(completion)) {}
    ~QuickContactSearchRequest() override { cancel(); }

    void start(const std::shared_ptr<KXContactService>& service, const QSet<QString>& queries,
               KXContactResolveContactsScope scope, KXContactSearchLocation location) {
        QList<std::shared_ptr<KXContactSearchQueryWatcherPair>> pairs;
        for (const auto& query : queries) {
            auto watcher = std::make_shared<KXContactDataRetrievalWatcher>();
            watcher->addDelegate(weak_from_this());
            auto pair = std::make_shared<KXContactSearchQueryWatcherPair>();
            pair->setQueryString(query);
            pair->setDataRetrievalWatcher(watcher);
            pairs.append(pair);
            m_open.insert(watcher.get(), query);
            m_watchers.append(watcher);
        }
        if (!service) {
            dispatchMain([weak = weak_from_this()] {
                if (const auto self = weak.lock()) {
                    self->finish();
                }
            });
            return;
        }
        service->resolveContacts(std::make_shared<KXContactResolveContactsRequest>(pairs, scope, location));
    }

    void cancel() override {
        if (!m_completion) {
            return;
        }
        for (const auto& query : m_open) {
            m_errors.insert(query, VQX3CancellationError());
        }
        m_open.clear();
        for (const auto& watcher : m_watchers) {
            watcher->cancel();
        }
        finish();
    }
    bool completed() const override { return !m_completion; }

    void dataRetrievalWatcherDidComplete(const std::shared_ptr<KXContactDataRetrievalWatcher>& watcher) override {
        const QString query = m_open.take(watcher.get());
        if (!query.isNull()) {
            m_contacts.insert(query, watcher->snapshot());
        }
        finishWhenDone();
    }
    void dataRetrievalWatcherDidFailWithError(const std::shared_ptr<KXContactDataRetrievalWatcher>& watcher,
                                              const Error& error) override {
        const QString query = m_open.take(watcher.get());
        if (!query.isNull()) {
            m_errors.insert(query, error);
        }
        finishWhenDone();
    }

private:
    void finishWhenDone() {
        if (m_open.isEmpty()) {
            finish();
        }
    }
    void finish() {
        auto completion = std::exchange(m_completion, nullptr);
        if (completion) {
            completion(m_contacts, m_errors);
        }
    }

    Completion m_completion;
    QHash<const KXContactDataRetrievalWatcher*, QString> m_open;
    QList<std::shared_ptr<KXContactDataRetrievalWatcher>> m_watchers;
    QHash<QString, QList<std::shared_ptr<KXContact>>> m_contacts;
    QHash<QString, Error> m_errors;
};

} // namespace

VQX3QuickContactSearchProvider::VQX3QuickContactSearchProvider(std::shared_ptr<KXContactService> service)
    : m_service(std::move(service)) {}

VQX3QuickContactSearchProvider::~VQX3QuickContactSearchProvider() { cancelAll(); }

std::shared_ptr<VQX3QuickContactSearchRequest>
VQX3QuickContactSearchProvider::search(const QSet<QString>& queries, KXContactResolveContactsScope scope,
                                       KXContactSearchLocation location,
                                       VQX3QuickContactSearchRequest::Completion completion) {
    auto request = std::make_shared<QuickContactSearchRequest>(std::move(completion));
    m_requests.removeIf([](const auto& weak) { return weak.expired(); });
    m_requests.append(request);
    request->start(m_service, queries, scope, location);
    return request;
}

void VQX3QuickContactSearchProvider::cancelAll() {
    const auto requests = std::exchange(m_requests, {});
    for (const auto& weak : requests) {
        if (const auto request = weak.lock()) {
            request->cancel();
        }
    }
}
