#pragma once

#include "VQX3Contact.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <memory>

// What the resolver found: query records (which enterprise contact a number or a
// handle resolved to; the two scopes apart) and contact records (which wrapper a
// given SDK contact has). Both are bounded in number and in age (timed by the current
// Clock); on overflow the oldest quarter goes.
class VQX3QuickSearchCache {
public:
    inline static const QString ClassName = QStringLiteral("VQX3QuickSearchCache");

    VQX3QuickSearchCache();
    VQX3QuickSearchCache(unsigned maxQueryRecords, unsigned maxContactRecords, double maxQueryRecordAge,
                         double maxContactRecordAge);

    static bool isMaxQueryRecordsValid(unsigned value) { return value >= 100 && value <= 1000; }
    static bool isMaxContactRecordsValid(unsigned value) { return isMaxQueryRecordsValid(value); }
    static bool isMaxQueryRecordAgeValid(double value) { return value >= 60 && value <= 86400; }
    static bool isMaxContactRecordAgeValid(double value) { return isMaxQueryRecordAgeValid(value); }

    unsigned maxQueryRecords() const { return m_maxQueryRecords; }
    unsigned maxContactRecords() const { return m_maxContactRecords; }
    double maxQueryRecordAge() const { return m_maxQueryRecordAge; }
    double maxContactRecordAge() const { return m_maxContactRecordAge; }

    VQX3ContactPtr fetchEnterpriseContact(const QString& query, unsigned scope);
    void storeEnterpriseContact(const VQX3ContactPtr& contact, unsigned scope, const QString& query);
    int queryRecordsCount() const { return int(m_numberRecords.size() + m_handleRecords.size()); }

    struct Record {
        QDateTime timestamp;
        VQX3ContactPtr contact;
    };
    // Scope 0 the number records, 1 the handle records; none for any other scope.
    const QHash<QString, Record>* queryRecordsForScope(unsigned scope) const;

    VQX3ContactPtr fetchContact(const std::shared_ptr<KXContact>& contact);
    void storeContact(const VQX3ContactPtr& contact);
    int contactRecordsCount() const { return int(m_contactRecords.size()); }

    void removeContact(const VQX3ContactPtr& contact);
    void removeContactForScope(const VQX3ContactPtr& contact, unsigned scope);
    void clear();
    // One more at every clear, so that a search begun before it can tell that its
    // answer belongs to what the cache no longer holds.
    quint64 generation() const { return m_generation; }

private:
    QHash<QString, Record>* recordsForScope(unsigned scope);

    unsigned m_maxQueryRecords = 500;
    unsigned m_maxContactRecords = 500;
    double m_maxQueryRecordAge = 43200;
    double m_maxContactRecordAge = 43200;
    QHash<QString, Record> m_numberRecords;
    QHash<QString, Record> m_handleRecords;
    QHash<QString, Record> m_contactRecords; // by SDK contact id
    quint64 m_generation = 0;
};
