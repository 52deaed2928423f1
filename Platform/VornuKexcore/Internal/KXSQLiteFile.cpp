#include "KXSQLiteFile.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace KXSQLiteFile {

QString damage(QSqlDatabase& db) {
    QSqlQuery check(db);
    if (!check.exec(QStringLiteral("PRAGMA quick_check"))) {
        return check.lastError().text();
    }
    QStringList problems;
    while (check.next()) {
        const QString line = check.value(0).toString();
        if (line != QLatin1String("ok")) {
            problems.append(line);
        }
    }
    return problems.join(QStringLiteral("; "));
}

QString damagedCopyPath(const QString& path) {
    const QFileInfo info(path);
    const QString stamp = Clock::current().now().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
    QString copy = info.dir().filePath(QStringLiteral("%1.damaged-%2.sqlite").arg(info.completeBaseName(), stamp));
    for (int n = 2; QFileInfo::exists(copy); ++n) {
        copy =
            info.dir().filePath(QStringLiteral("%1.damaged-%2-%3.sqlite").arg(info.completeBaseName(), stamp).arg(n));
    }
    return copy;
}

void postLater(const QString& name, const QString& path, const QString& reason, const QString& damagedCopy) {
    QVariantMap userInfo{{PathKey, path}, {ReasonKey, reason}};
    if (!damagedCopy.isEmpty()) {
        userInfo.insert(DamagedCopyPathKey, damagedCopy);
    }
    dispatchMain([name, userInfo] { NotificationCenter::defaultCenter().post(name, QVariant(), userInfo); });
}

namespace {

// Moves the file (or what stands in its place) aside with its journal and write-ahead
// files, which belong to it and not to the new one; the copy's path, empty on failure.
QString moveAside(const QString& path) {
    const QString copy = damagedCopyPath(path);
    if (!QDir().rename(path, copy)) {
        return {};
    }
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const QString companion = path + QLatin1String(suffix);
        if (QFileInfo::exists(companion)) {
            QFile::rename(companion, copy + QLatin1String(suffix));
        }
    }
    return copy;
}

} // namespace

bool openChecked(QSqlDatabase& db, const QString& path, QString* reason) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    db.setDatabaseName(path);
    // A store the program wrote holds at least its tables: an empty file, a folder in its
    // place or a file that cannot be opened at all lost what it held, and is damaged.
    const QFileInfo info(path);
    QString found;
    if (info.exists() && info.isDir()) {
        found = QStringLiteral("a folder stands in place of the file");
    } else if (info.exists() && info.size() == 0) {
        found = QStringLiteral("the file is empty");
    } else if (!db.open()) {
        if (!info.exists()) {
            *reason = db.lastError().text();
            return false;
        }
        found = QStringLiteral("the file cannot be opened: %1").arg(db.lastError().text());
    } else {
        found = damage(db);
        if (found.isEmpty()) {
            // The check read every page of the file.
            releaseCache(db);
            return true;
        }
    }
    db.close();
    const QString copy = moveAside(path);
    if (copy.isEmpty()) {
        *reason = QStringLiteral("The damaged file cannot be moved aside (%1)").arg(found);
        VQX3Log::error("[%@] Damaged store %@ cannot be moved aside: %@", QStringLiteral("KXSQLiteFile"), path, found);
        return false;
    }
    VQX3Log::error("[%@] Damaged store %@ (%@) moved aside to %@; a new one is made", QStringLiteral("KXSQLiteFile"),
                   path, found, copy);
    if (!db.open()) {
        *reason = db.lastError().text();
        return false;
    }
    postLater(DidReplaceDamagedStoreNotification, path, found, copy);
    return true;
}

void releaseCache(QSqlDatabase& db) { QSqlQuery(db).exec(QStringLiteral("PRAGMA shrink_memory")); }

bool restoreIfDeleted(QSqlDatabase& db, const QString& path, QString* reason) {
    if (!db.isOpen() || QFileInfo::exists(path)) {
        return true;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSqlQuery copy(db);
    copy.prepare(QStringLiteral("VACUUM INTO ?"));
    copy.addBindValue(path);
    if (!copy.exec()) {
        *reason = copy.lastError().text();
        VQX3Log::error("[%@] Store %@ was deleted and cannot be written back: %@", QStringLiteral("KXSQLiteFile"), path,
                       *reason);
        return false;
    }
    db.close();
    VQX3Log::warn("[%@] Store %@ was deleted while open; it was written back", QStringLiteral("KXSQLiteFile"), path);
    if (!db.open()) {
        *reason = db.lastError().text();
        return false;
    }
    return true;
}

} // namespace KXSQLiteFile
