#pragma once

#include <QString>

class QSqlDatabase;

// How the SDK's own SQLite files (the call history, the local address book) are
// opened and kept in place. A file that is not a sound database is moved aside under
// a dated name and a new one made; a file that was deleted while open is written back
// from the open connection. Each such event is posted on the default notification
// centre, later on the main thread, so that the program can tell the user.
namespace KXSQLiteFile {

// Posted (no object) when a damaged store was moved aside and replaced by a new one.
inline const QString DidReplaceDamagedStoreNotification =
    QStringLiteral("KXSQLiteStoreDidReplaceDamagedStoreNotification");
// Posted (no object) when a write could not be made; it is kept and tried again.
inline const QString DidFailToWriteNotification = QStringLiteral("KXSQLiteStoreDidFailToWriteNotification");
// Posted (no object) when the writes kept after a failure went in.
inline const QString DidWritePendingNotification = QStringLiteral("KXSQLiteStoreDidWritePendingNotification");
inline const QString PathKey = QStringLiteral("KXSQLiteStorePathKey");
inline const QString DamagedCopyPathKey = QStringLiteral("KXSQLiteStoreDamagedCopyPathKey");
inline const QString ReasonKey = QStringLiteral("KXSQLiteStoreReasonKey");

// What PRAGMA quick_check finds wrong with an open connection; empty when the
// database is sound (a new, empty file is).
QString damage(QSqlDatabase& db);

// "<folder>/<base>.damaged-<yyyyMMddTHHmmss>.sqlite" beside the file, one not yet taken.
QString damagedCopyPath(const QString& path);

// Opens the connection on the file. A damaged file is closed, moved aside with its
// journal and write-ahead files, and the connection opened again on a new file; the
// replacement is posted. False (with the reason) when the file cannot be opened or a
// damaged one cannot be moved out of the way.
bool openChecked(QSqlDatabase& db, const QString& path, QString* reason);

// Hands the pages the connection keeps of the file back to the heap: after a read of the
// whole file, which later queries, each a few rows, do not need kept.
void releaseCache(QSqlDatabase& db);

// When the file of the open connection is gone, the connection's content is written
// back to the path and the connection opened again on it. False when it was gone and
// could not be written back.
bool restoreIfDeleted(QSqlDatabase& db, const QString& path, QString* reason);

// Posts one of the notifications above on the main thread.
void postLater(const QString& name, const QString& path, const QString& reason, const QString& damagedCopy = {});

} // namespace KXSQLiteFile
