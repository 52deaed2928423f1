#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <memory>

class VQX3Timer;

// One entry of the expiring cache: the object and when it was stored.
class VQX3CachedItem {
public:
    VQX3CachedItem(QVariant object, QDateTime date) : m_object(std::move(object)), m_date(std::move(date)) {}

    const QVariant& object() const { return m_object; }
    const QDateTime& date() const { return m_date; }

private:
    QVariant m_object;
    QDateTime m_date;
};

// A thread-safe key/value cache whose entries go away a fixed time after they were
// stored. A repeating sweep on the creating thread's event loop removes every entry
// older than the expiry interval (an entry exactly that old stays); reads do not
// look at the age, so an entry lives at least the expiry interval and at most the
// interval plus one sweep period. Storing a key again restarts its age. Dates come
// from Clock::current().
class VQX3TimedExpiryCache {
public:
    inline static constexpr double DefaultExpiryTimeInterval = 604800; // seven days
    inline static constexpr double DefaultRefreshPeriod = 3600;

    VQX3TimedExpiryCache();
    explicit VQX3TimedExpiryCache(double expiryTimeInterval);
    VQX3TimedExpiryCache(double expiryTimeInterval, double refreshPeriod);
    ~VQX3TimedExpiryCache();
    VQX3TimedExpiryCache(const VQX3TimedExpiryCache&) = delete;
    VQX3TimedExpiryCache& operator=(const VQX3TimedExpiryCache&) = delete;

    // A null key is ignored; an invalid QVariant removes the key's entry.
    void setObject(const QVariant& object, const QString& key);
    // The stored object, or an invalid QVariant; a null key gives nothing.
    QVariant objectForKey(const QString& key) const;

    QVariant objectForKeyedSubscript(const QString& key) const { return objectForKey(key); }
    void setObjectForKeyedSubscript(const QVariant& object, const QString& key) { setObject(object, key); }

    double expiryTimeInterval() const { return m_expiryTimeInterval; }

private:
    struct Storage;

    double m_expiryTimeInterval;
    std::shared_ptr<Storage> m_storage;
    std::unique_ptr<VQX3Timer> m_clearingTimer;
};
