/*
 * Keeps values in a hash beside the moment each was stored and lets a repeating timer clear out
 * the old ones. The constructor makes the storage first and then gives the timer's block a weak
 * pointer to it, so the timer never extends its life. Writes, reads and sweeps all take the
 * storage's own mutex.
 */
#include "VQX3TimedExpiryCache.h"

#include "VQX3Timer.h"

#include "Platform/Foundation/Clock.h"

#include <QHash>

#include <mutex>

// The map and its lock. The sweep timer's block refers to it weakly, so a sweep
// that falls due while the cache goes away does nothing.
struct VQX3TimedExpiryCache::Storage {
    mutable std::mutex mutex;
    QHash<QString, VQX3CachedItem> keyToCachedItemMap;

    void removeItemsOlderThan(double expiryTimeInterval) {
        std::lock_guard lock(mutex);
        const qint64 now = Clock::current().now().toMSecsSinceEpoch();
        // The interval is in seconds, the dates in milliseconds. With an interval of 0.5 the limit
        // is 500: an entry stored at 1000 survives a sweep at 1500, because 500 > 500 is false,
        // and goes at 1501.
        const auto limit = static_cast<qint64>(expiryTimeInterval * 1000.0);
        keyToCachedItemMap.removeIf([&](QHash<QString, VQX3CachedItem>::iterator entry) {
            return now - entry.value().date().toMSecsSinceEpoch() > limit;
        });
    }
};

VQX3TimedExpiryCache::VQX3TimedExpiryCache() : VQX3TimedExpiryCache(DefaultExpiryTimeInterval, DefaultRefreshPeriod) {}

VQX3TimedExpiryCache::VQX3TimedExpiryCache(double expiryTimeInterval)
    : VQX3TimedExpiryCache(expiryTimeInterval, DefaultRefreshPeriod) {}

VQX3TimedExpiryCache::VQX3TimedExpiryCache(double expiryTimeInterval, double refreshPeriod)
    : m_expiryTimeInterval(expiryTimeInterval), m_storage(std::make_shared<Storage>()) {
    std::weak_ptr<Storage> weakStorage = m_storage;
    m_clearingTimer = VQX3Timer::scheduledTimerWithTimeInterval(refreshPeriod, true, [weakStorage, expiryTimeInterval] {
        // The locked pointer keeps the storage alive until the sweep ends, even if the cache is
        // destroyed meanwhile.
        if (auto storage = weakStorage.lock()) {
            storage->removeItemsOlderThan(expiryTimeInterval);
        }
    });
}

VQX3TimedExpiryCache::~VQX3TimedExpiryCache() = default; // the timer stops as it goes

void VQX3TimedExpiryCache::setObject(const QVariant& object, const QString& key) {
    if (key.isNull()) {
        return;
    }
    std::lock_guard lock(m_storage->mutex);
    if (!object.isValid()) {
        m_storage->keyToCachedItemMap.remove(key);
        return;
    }
    m_storage->keyToCachedItemMap.insert(key, VQX3CachedItem(object, Clock::current().now()));
}

QVariant VQX3TimedExpiryCache::objectForKey(const QString& key) const {
    if (key.isNull()) {
        return {};
    }
    std::lock_guard lock(m_storage->mutex);
    const auto it = m_storage->keyToCachedItemMap.constFind(key);
    // The result is built while the lock is still held, since a sweep could remove the entry right
    // after.
    return it == m_storage->keyToCachedItemMap.constEnd() ? QVariant() : it->object();
}
