/*
 * Holds the defaults dictionary in memory and saves it whole: a setter changes the map under the
 * store's mutex, marks it dirty and queues one save, which runs synchronize(). Most typed getters
 * go through objectForKey() and then look at the stored type. The standard store lives in a
 * guarded slot, and where both locks are needed the slot's is taken before the store's.
 */
#include "UserDefaults.h"

#include "AtomicFile.h"
#include "Bundle.h"
#include "DamagedFile.h"
#include "Dispatch.h"
#include "PropertyList.h"
#include "SharedInstances.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <memory>

namespace {
GuardedSharedSlot<std::shared_ptr<UserDefaults>>& standardSlot() {
    static GuardedSharedSlot<std::shared_ptr<UserDefaults>> slot;
    return slot;
}
} // namespace

UserDefaults::UserDefaults(QString applicationIdentifier) : m_identifier(std::move(applicationIdentifier)) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    m_path = QDir(folder).filePath(m_identifier + QStringLiteral(".plist"));
    load();
}

// The queued save holds only a weak pointer and does not keep the store alive, so pending changes
// get their last write here.
UserDefaults::~UserDefaults() { synchronize(); }

// The slot owns the store, so the reference is not to be kept across a reset. The slot's lock
// makes two first callers share one store.
UserDefaults& UserDefaults::standardUserDefaults() {
    auto& slot = standardSlot();
    const auto lock = slot.lock();
    return *slot.made([] { return std::make_shared<UserDefaults>(Bundle::mainBundle().bundleIdentifier()); });
}

// Dropping the last pointer runs the destructor, which saves pending changes first; the next use
// then reads them back from the file.
void UserDefaults::resetStandardUserDefaults() {
    auto& slot = standardSlot();
    const auto lock = slot.lock();
    (*slot).reset();
}

QString UserDefaults::filePath() const { return m_path; }

void UserDefaults::load() {
    DamagedFile::DictionaryLoad loaded = DamagedFile::loadDictionary(m_path);
    m_values = std::move(loaded.values);
    m_damage = std::move(loaded.damage);
    m_mayWrite = loaded.mayWrite;
    // Only a file that is out of the way is replaced: what was recovered is written at once.
    if (m_damage && m_mayWrite) {
        m_dirty = true;
        // Saves directly instead of through scheduleSave(): standardUserDefaults() makes the store
        // while holding the slot's lock, which scheduleSave() would take a second time.
        synchronize();
    }
}

std::optional<UserDefaults::DamageReport> UserDefaults::damageReport() const {
    std::lock_guard lock(m_mutex);
    return m_damage;
}

std::optional<UserDefaults::DamageReport> UserDefaults::takeDamageReport() {
    std::lock_guard lock(m_mutex);
    if (m_damageTaken) {
        return std::nullopt;
    }
    // A flag of its own, so that damageReport() still answers after the report was handed over.
    m_damageTaken = true;
    return m_damage;
}

QVariant UserDefaults::objectForKey(const QString& key) const {
    std::lock_guard lock(m_mutex);
    return m_values.value(key);
}

void UserDefaults::setObject(const QString& key, const QVariant& value) {
    if (key.isEmpty()) {
        return;
    }
    if (value.isNull()) {
        removeObject(key);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        // The same value again (a volume stored as it was) changes nothing on disk:
        // the whole file is not written for it.
        if (const auto found = m_values.constFind(key);
            found != m_values.constEnd() && found->typeId() == value.typeId() && *found == value) {
            return;
        }
        m_values.insert(key, value);
        m_dirty = true;
    }
    // Called with the store's mutex released: scheduleSave() takes the slot's lock, whose holders
    // may be waiting for this mutex.
    scheduleSave();
}

void UserDefaults::removeObject(const QString& key) {
    {
        std::lock_guard lock(m_mutex);
        if (m_values.remove(key) == 0) {
            return;
        }
        m_dirty = true;
    }
    scheduleSave();
}

QVariantMap UserDefaults::dictionaryRepresentation() const {
    std::lock_guard lock(m_mutex);
    return m_values;
}

bool UserDefaults::contains(const QString& key) const {
    std::lock_guard lock(m_mutex);
    return m_values.contains(key);
}

QString UserDefaults::stringForKey(const QString& key) const {
    const QVariant value = objectForKey(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// One item that is not text empties the whole answer, so a caller never gets a shortened list.
QStringList UserDefaults::stringArrayForKey(const QString& key) const {
    QStringList result;
    for (const QVariant& item : arrayForKey(key)) {
        if (item.typeId() != QMetaType::QString) {
            return {};
        }
        result.append(item.toString());
    }
    return result;
}

// Both list types are accepted: a QStringList set in memory keeps its type there, but comes back
// from the file as a QVariantList.
QVariantList UserDefaults::arrayForKey(const QString& key) const {
    const QVariant value = objectForKey(key);
    return value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList ? value.toList()
                                                                                                 : QVariantList();
}

QVariantMap UserDefaults::dictionaryForKey(const QString& key) const {
    const QVariant value = objectForKey(key);
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

QByteArray UserDefaults::dataForKey(const QString& key) const {
    const QVariant value = objectForKey(key);
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

QDateTime UserDefaults::dateForKey(const QString& key) const {
    const QVariant value = objectForKey(key);
    return value.typeId() == QMetaType::QDateTime ? value.toDateTime() : QDateTime();
}

// Text counts as true for "yes", "true" or a whole number other than 0, with case and outer spaces
// ignored: " YES " and "12" are true, "on" and "0" are false. A missing key is false.
bool UserDefaults::boolForKey(const QString& key) const {
    const QVariant value = objectForKey(key);
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed().toLower();
        return text == QLatin1String("yes") || text == QLatin1String("true") || text.toLongLong() != 0;
    }
    return value.toBool();
}

qint64 UserDefaults::integerForKey(const QString& key) const {
    const QVariant value = objectForKey(key);
    if (value.typeId() == QMetaType::Bool) {
        return value.toBool() ? 1 : 0;
    }
    return static_cast<qint64>(value.toDouble());
}

double UserDefaults::doubleForKey(const QString& key) const { return objectForKey(key).toDouble(); }

void UserDefaults::setBool(const QString& key, bool value) { setObject(key, QVariant(value)); }

void UserDefaults::setInteger(const QString& key, qint64 value) { setObject(key, QVariant(value)); }

void UserDefaults::setDouble(const QString& key, double value) { setObject(key, QVariant(value)); }

bool UserDefaults::synchronize() {
    {
        std::lock_guard lock(m_mutex);
        // Cleared before the early returns, so that a later change can queue a save whatever comes
        // of this one.
        m_saveScheduled = false;
        if (!m_dirty) {
            return true;
        }
        if (!m_mayWrite) {
            // What stands at the path could not be read and was not kept: it is not
            // written over, and the changes stay in memory.
            qWarning("[UserDefaults] Not saving over %s, which could not be read", qPrintable(m_path));
            return false;
        }
        std::optional<Error> error;
        // The mutex stays held through the write, so no setter can slip a change in between it and
        // the clearing of m_dirty.
        if (PropertyList::writeFile(m_path, m_values, &error)) {
            m_dirty = false;
            return true;
        }
        qWarning("[UserDefaults] Cannot save %s: %s", qPrintable(m_path),
                 qPrintable(error ? error->localizedDescription() : QString()));
    }
    // The values stay in memory and are saved again once a write succeeds (the disk
    // may only be full for now); a store that goes saves what is left as it goes.
    if (std::weak_ptr<UserDefaults> weak = weak_from_this(); !weak.expired()) {
        // Reached only while a shared pointer owns the store; inside the constructor and
        // destructor the weak pointer is expired and no retry is queued.
        AtomicFile::saveLater(m_path, [weak] {
            const auto store = weak.lock();
            return !store || store->synchronize();
        });
    }
    return false;
}

void UserDefaults::scheduleSave() {
    {
        std::lock_guard lock(m_mutex);
        // Changes made before the queued save runs share it: three setters in a row give one
        // write.
        if (m_saveScheduled) {
            return;
        }
        m_saveScheduled = true;
    }
    // The store may be replaced between tests; the queued save only acts on the
    // store that is current when it runs, and only if that store is this one.
    std::weak_ptr<UserDefaults> weak;
    {
        auto& slot = standardSlot();
        const auto lock = slot.lock();
        if ((*slot).get() == this) {
            // For a store other than the standard one weak stays empty and the queued task does
            // nothing; synchronize() or the destructor writes such a store.
            weak = *slot;
        }
    }
    dispatchMain([weak] {
        auto& slot = standardSlot();
        const auto lock = slot.lock();
        if (const auto store = weak.lock(); store && store == *slot) {
            store->synchronize();
        }
    });
}
