#pragma once

#include "DamagedFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <mutex>
#include <optional>

// A user-defaults store: one property-list dictionary per application identifier,
// kept in memory and written to "<config location>/<identifier>.plist". Writes land
// in memory at once and reach the file at the next synchronize(), which a change
// also schedules on the event loop. The store is safe for use from several threads.
class UserDefaults : public std::enable_shared_from_this<UserDefaults> {
public:
    explicit UserDefaults(QString applicationIdentifier);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // The store of the main bundle's identifier.
    static UserDefaults& standardUserDefaults();
    // Forgets the standard store's memory (the next use reads the file anew); used between tests.
    static void resetStandardUserDefaults();

    QString filePath() const;

    QVariant objectForKey(const QString& key) const;
    void setObject(const QString& key, const QVariant& value); // a null value removes the key
    void removeObject(const QString& key);
    bool contains(const QString& key) const;
    // Every stored key and value.
    QVariantMap dictionaryRepresentation() const;

    QString stringForKey(const QString& key) const;
    QStringList stringArrayForKey(const QString& key) const;
    QVariantList arrayForKey(const QString& key) const;
    QVariantMap dictionaryForKey(const QString& key) const;
    QByteArray dataForKey(const QString& key) const;
    QDateTime dateForKey(const QString& key) const;
    bool boolForKey(const QString& key) const;
    qint64 integerForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;

    void setBool(const QString& key, bool value);
    void setInteger(const QString& key, qint64 value);
    void setDouble(const QString& key, double value);

    // Writes the file now when anything changed; false when the write failed.
    bool synchronize();

    // A file that could not be read whole. It was moved aside under a dated name
    // ("<identifier>.damaged-<yyyyMMddTHHmmss>.plist" beside it), the entries that
    // could still be read were kept and the rest start from their defaults.
    // A file that could not be moved aside is never written over; changes stay in memory.
    using DamageReport = DamagedFile::Report;
    std::optional<DamageReport> damageReport() const;
    // The report once: the first call hands it over, later ones answer nothing, so
    // the user is told once.
    std::optional<DamageReport> takeDamageReport();

private:
    void load();
    void scheduleSave();

    QString m_identifier;
    QString m_path;
    mutable std::recursive_mutex m_mutex;
    QVariantMap m_values;
    bool m_dirty = false;
    bool m_mayWrite = true;
    bool m_saveScheduled = false;
    std::optional<DamageReport> m_damage;
    bool m_damageTaken = false;
};
