#include "VQX3QuickSearchCache.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/KXU/VQX3Log.h"

#include <algorithm>
#include <cmath>

namespace {

QDateTime quickSearchNow() { return Clock::current().now(); }

double quickSearchAge(const QDateTime& timestamp) { return std::abs(timestamp.msecsTo(quickSearchNow()) / 1000.0); }

// Removes the oldest ⌊(n·25 − 25)/100⌋ of the records of the given tables.
template <class Record>
void quickSearchEvict(const QList<QHash<QString, Record>*>& tables) {
    QList<std::pair<QHash<QString, Record>*, QString>> keys;
    for (auto* table : tables) {
        for (auto it = table->cbegin(); it != table->cend(); ++it) {
            keys.append({table, it.key()});
        }
    }
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
        return a.first->value(a.second).timestamp < b.first->value(b.second).timestamp;
    });
    const qsizetype n = keys.size();
    const qsizetype evicted = std::max<qsizetype>(0, (n * 25 - 25) / 100);
    for (qsizetype i = 0; i < evicted; ++i) {
        keys.at(i).first->remove(keys.at(i).second);
    }
}

} // namespace

VQX3QuickSearchCache::VQX3QuickSearchCache() : VQX3QuickSearchCache(500, 500, 43200, 43200) {}

VQX3QuickSearchCache::VQX3QuickSearchCache(unsigned maxQueryRecords, unsigned maxContactRecords,
                                           double maxQueryRecordAge, double maxContactRecordAge)
    : m_maxQueryRecords(isMaxQueryRecordsValid(maxQueryRecords) ? maxQueryRecords : 500),
      m_maxContactRecords(isMaxContactRecordsValid(maxContactRecords) ? maxContactRecords : 500),
      m_maxQueryRecordAge(isMaxQueryRecordAgeValid(maxQueryRecordAge) ? maxQueryRecordAge : 43200),
      m_maxContactRecordAge(isMaxContactRecordAgeValid(maxContactRecordAge) ? maxContactRecordAge : 43200) {
    m_numberRecords.reserve(m_maxQueryRecords);
    m_handleRecords.reserve(m_maxQueryRecords);
    m_contactRecords.reserve(m_maxContactRecords);
}

const QHash<QString, VQX3QuickSearchCache::Record>* VQX3QuickSearchCache::queryRecordsForScope(unsigned scope) const {
    return scope == 0 ? &m_numberRecords : (scope == 1 ? &m_handleRecords : nullptr);
}

QHash<QString, VQX3QuickSearchCache::Record>* VQX3QuickSearchCache::recordsForScope(unsigned scope) {
    return scope == 0 ? &m_numberRecords : (scope == 1 ? &m_handleRecords : nullptr);
}

VQX3ContactPtr VQX3QuickSearchCache::fetchEnterpriseContact(const QString& query, unsigned scope) {
    if (query.isEmpty()) {
        VQX3Log::invalidParameter(ClassName, QStringLiteral("fetchEnterpriseContact:scope:"),
                                  QStringLiteral("query.length"));
        return nullptr;
    }
    auto* records = recordsForScope(scope);
    if (!records) {
        return nullptr;
    }
    const auto found = records->constFind(query);
    if (found == records->cend()) {
        return nullptr;
    }
    if (quickSearchAge(found->timestamp) > m_maxQueryRecordAge) {
        records->erase(found);
        return nullptr;
    }
    return found->contact;
}

void VQX3QuickSearchCache::storeEnterpriseContact(const VQX3ContactPtr& contact, unsigned scope, const QString& query) {
    const QString operation = QStringLiteral("storeEnterpriseContact:scope:query:");
    if (!contact) {
        VQX3Log::invalidParameter(ClassName, operation, QStringLiteral("contact"));
        return;
    }
    if (query.isEmpty()) {
        VQX3Log::invalidParameter(ClassName, operation, QStringLiteral("query.length"));
        return;
    }
    if (contact->hasEditableContact() || !contact->hasKXContact()) {
        VQX3Log::invalidParameter(ClassName, operation, QStringLiteral("contact.contact"));
        return;
    }
    if (!contact->isEnterpriseContact()) {
        VQX3Log::invalidParameter(ClassName, operation, QStringLiteral("contact.isEnterpriseContact"));
        return;
    }
    auto* records = recordsForScope(scope);
    if (!records) {
        return;
    }
    records->insert(query, {quickSearchNow(), contact});
    if (unsigned(queryRecordsCount()) > m_maxQueryRecords) {
        quickSearchEvict<Record>({&m_numberRecords, &m_handleRecords});
    }
}

VQX3ContactPtr VQX3QuickSearchCache::fetchContact(const std::shared_ptr<KXContact>& contact) {
    if (!contact) {
        VQX3Log::invalidParameter(ClassName, QStringLiteral("fetchContact:"), QStringLiteral("csContact"));
        return nullptr;
    }
    const auto found = m_contactRecords.constFind(contact->contactId());
    if (found == m_contactRecords.cend()) {
        return nullptr;
    }
    if (quickSearchAge(found->timestamp) > m_maxContactRecordAge) {
        m_contactRecords.erase(found);
        return nullptr;
    }
    return found->contact;
}

void VQX3QuickSearchCache::storeContact(const VQX3ContactPtr& contact) {
    if (!contact) {
        VQX3Log::invalidParameter(ClassName, QStringLiteral("storeContact:"), QStringLiteral("contact"));
        return;
    }
    const auto kx = contact->hasEditableContact() ? nullptr : contact->kxContact();
    if (!kx) {
        VQX3Log::invalidParameter(ClassName, QStringLiteral("storeContact:"), QStringLiteral("contact.contact"));
        return;
    }
    m_contactRecords.insert(kx->contactId(), {quickSearchNow(), contact});
    if (unsigned(contactRecordsCount()) > m_maxContactRecords) {
        quickSearchEvict<Record>({&m_contactRecords});
    }
}

void VQX3QuickSearchCache::removeContactForScope(const VQX3ContactPtr& contact, unsigned scope) {
    if (auto* records = recordsForScope(scope)) {
        records->removeIf([&](const auto& it) { return it.value().contact == contact; });
    }
}

void VQX3QuickSearchCache::removeContact(const VQX3ContactPtr& contact) {
    if (!contact) {
        VQX3Log::invalidParameter(ClassName, QStringLiteral("removeContact:"), QStringLiteral("contact"));
        return;
    }
    if (contact->hasEditableContact() || !contact->hasKXContact()) {
        VQX3Log::invalidParameter(ClassName, QStringLiteral("removeContact:"), QStringLiteral("contact.contact"));
        return;
    }
    removeContactForScope(contact, 0);
    removeContactForScope(contact, 1);
    m_contactRecords.remove(contact->kxContact()->contactId());
}

void VQX3QuickSearchCache::clear() {
    m_numberRecords.clear();
    m_handleRecords.clear();
    m_contactRecords.clear();
    ++m_generation;
}
