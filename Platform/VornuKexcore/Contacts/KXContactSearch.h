/*
 * Carries the input of searches to the service and names the contact versions of the general data
 * set and retrieval types. The requests are fixed once constructed, while a query and watcher pair
 * can still be filled in; resolveContacts() reads both when it is called, so they must be set
 * before that.
 */
#pragma once

#include "KXContact.h"
#include "KXContactTypes.h"
#include "KXDataRetrieval.h"

#include <QList>
#include <QString>

#include <memory>

using KXContactDataSet = KXDataSetOf<KXContact>;
using KXContactDataSetDelegate = KXDataSetOfDelegate<KXContact>;
using KXContactDataRetrieval = KXDataRetrievalOf<KXContact>;
using KXContactDataRetrievalDelegate = KXDataRetrievalOfDelegate<KXContact>;
using KXContactDataRetrievalWatcher = KXDataRetrievalWatcherOf<KXContact>;
using KXContactDataRetrievalWatcherDelegate = KXDataRetrievalWatcherOfDelegate<KXContact>;

// One query of a resolve request and the watcher that receives its contacts.
class KXContactSearchQueryWatcherPair {
public:
    QString queryString() const { return m_queryString; }
    void setQueryString(const QString& query) { m_queryString = query; }
    std::shared_ptr<KXContactDataRetrievalWatcher> dataRetrievalWatcher() const { return m_watcher; }
    // The pair shares ownership, so the watcher lives at least as long as the pair. A pair without
    // a watcher is skipped by resolveContacts() and gets no answer.
    void setDataRetrievalWatcher(std::shared_ptr<KXContactDataRetrievalWatcher> watcher) {
        m_watcher = std::move(watcher);
    }

private:
    QString m_queryString;
    std::shared_ptr<KXContactDataRetrievalWatcher> m_watcher;
};

// A batch of numbers or handles to resolve; callers may derive their own request
// class from it. The service drives each pair's watcher.
class KXContactResolveContactsRequest {
public:
    KXContactResolveContactsRequest(QList<std::shared_ptr<KXContactSearchQueryWatcherPair>> searches,
                                    KXContactResolveContactsScope scopeType, KXContactSearchLocation searchLocation)
        : m_searches(std::move(searches)), m_scope(scopeType), m_location(searchLocation) {}
    // Virtual because derived requests may be destroyed through a pointer to this class.
    virtual ~KXContactResolveContactsRequest() = default;

    // The returned list is a copy, but its pairs are shared: a query set through one of them
    // changes for every holder.
    QList<std::shared_ptr<KXContactSearchQueryWatcherPair>> searches() const { return m_searches; }
    KXContactResolveContactsScope scopeType() const { return m_scope; }
    KXContactSearchLocation searchLocation() const { return m_location; }

private:
    QList<std::shared_ptr<KXContactSearchQueryWatcherPair>> m_searches;
    KXContactResolveContactsScope m_scope;
    KXContactSearchLocation m_location;
};

// An enhanced directory search by name, location and department.
class KXContactSearchRequest {
public:
    KXContactSearchRequest(QString name, QString location, QString department, int maxNumberOfResults, int maxChunkSize)
        : m_name(std::move(name)), m_location(std::move(location)), m_department(std::move(department)),
          m_max(maxNumberOfResults), m_chunk(maxChunkSize) {}
    QString nameSearchString() const { return m_name; }
    QString locationSearchString() const { return m_location; }
    QString departmentSearchString() const { return m_department; }
    // Handed on unchanged as the directory query's maxResults; no range is checked here.
    int maxNumberOfResults() const { return m_max; }
    int maxChunkSize() const { return m_chunk; }

private:
    QString m_name;
    QString m_location;
    QString m_department;
    int m_max;
    int m_chunk;
};
