/*
 * Keeps a user's call history in an SQLite table and holds on to calls that cannot be written
 * there yet. The service's methods read the server's settings on the caller's thread and queue the
 * database work on a pool of one thread; results return through dispatchMain. A new call joins the
 * pending list, flush() writes that list to the table in order, and what does not go in is put in
 * a journal and tried again by a timer. An ended call first gets a file of its own, which goes
 * once the table or the journal holds the call. readJournal() has to run before a call is added to
 * the pending list.
 */
#include "KXCallLogService.h"

#include "KXCallLogServiceDelegate.h"

#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/Simulation/CallLog/SimulatedCallLogServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Internal/KXSQLiteFile.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThreadPool>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

SimulatedCallLogServer& server() { return SimulatedDeployment::shared().store<SimulatedCallLogServer>(); }

// The same text serves the table's columns and the journal rows, and participantsFrom() reads it
// back. An empty list becomes "[]", which ParticipantsCache recognises without parsing.
QString participantsText(const QList<KXCallLogParticipant>& participants) {
    QJsonArray array;
    for (const auto& p : participants) {
        array.append(QJsonObject{{QStringLiteral("sourceType"), int(p.sourceType)},
                                 {QStringLiteral("displayName"), p.displayName},
                                 {QStringLiteral("remoteNumber"), p.remoteNumber}});
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QList<KXCallLogParticipant> participantsFrom(const QString& text) {
    QList<KXCallLogParticipant> participants;
    // Text that is not a JSON array yields no participants instead of an error, and a source type
    // number outside the enumeration is carried through the cast unchanged.
    for (const auto& value : QJsonDocument::fromJson(text.toUtf8()).array()) {
        const auto object = value.toObject();
        participants.append({KXCallLogParticipantSourceType(object.value(QStringLiteral("sourceType")).toInt()),
                             object.value(QStringLiteral("displayName")).toString(),
                             object.value(QStringLiteral("remoteNumber")).toString()});
    }
    return participants;
}

// One call as the journal of unwritten calls keeps it: the columns of the store.
QJsonObject journalRow(const QString& user, const KXCallLogItem& item) {
    // An invalid date becomes JSON null and not 0, because 0 is a real time, the start of 1970.
    // journalItem() tells the two apart with isDouble().
    const auto date = [](const QDateTime& d) { return d.isValid() ? QJsonValue(d.toMSecsSinceEpoch()) : QJsonValue(); };
    return QJsonObject{{QStringLiteral("userAddress"), user},
                       {QStringLiteral("remoteNumber"), item.remoteNumber},
                       {QStringLiteral("lineAppearanceOwner"), item.lineAppearanceOwner},
                       {QStringLiteral("actionType"), static_cast<int>(item.callLogActionType)},
                       {QStringLiteral("startTime"), date(item.startTime)},
                       {QStringLiteral("endTime"), date(item.endTime)},
                       {QStringLiteral("duration"), item.totalDurationInSeconds},
                       {QStringLiteral("callerPrivate"), item.isCallerPrivate},
                       {QStringLiteral("participants"), participantsText(item.remoteParticipants)},
                       {QStringLiteral("conferenceParticipants"), participantsText(item.conferenceRemoteParticipants)},
                       {QStringLiteral("isConference"), item.isConference},
                       {QStringLiteral("conferenceId"), item.conferenceId},
                       {QStringLiteral("virtualRoomName"), item.virtualRoomName},
                       {QStringLiteral("conferencePasscode"), item.conferencePasscode},
                       {QStringLiteral("localUserName"), item.localUserName},
                       {QStringLiteral("portalURL"), item.portalURL.toString()},
                       {QStringLiteral("presentationOnly"), item.isPresentationOnlyMode}};
}

// The inverse of journalRow(); a column added to one must be added to the other, or it is lost for
// calls that pass through the journal or a kept file. The record id stays 0, since the row has
// none: the table assigns it on insert.
KXCallLogItem journalItem(const QJsonObject& row) {
    const auto date = [&row](const char* key) {
        const QJsonValue value = row.value(QLatin1String(key));
        return value.isDouble() ? QDateTime::fromMSecsSinceEpoch(qint64(value.toDouble())) : QDateTime();
    };
    KXCallLogItem item;
    item.remoteNumber = row.value(QStringLiteral("remoteNumber")).toString();
    item.lineAppearanceOwner = row.value(QStringLiteral("lineAppearanceOwner")).toString();
    item.callLogActionType = static_cast<KXCallLogActionType>(row.value(QStringLiteral("actionType")).toInt());
    item.startTime = date("startTime");
    item.endTime = date("endTime");
    item.totalDurationInSeconds = row.value(QStringLiteral("duration")).toDouble();
    item.isCallerPrivate = row.value(QStringLiteral("callerPrivate")).toBool();
    item.remoteParticipants = participantsFrom(row.value(QStringLiteral("participants")).toString());
    item.conferenceRemoteParticipants =
        participantsFrom(row.value(QStringLiteral("conferenceParticipants")).toString());
    item.isConference = row.value(QStringLiteral("isConference")).toBool();
    item.conferenceId = row.value(QStringLiteral("conferenceId")).toString();
    item.virtualRoomName = row.value(QStringLiteral("virtualRoomName")).toString();
    item.conferencePasscode = row.value(QStringLiteral("conferencePasscode")).toString();
    item.localUserName = row.value(QStringLiteral("localUserName")).toString();
    item.portalURL = QUrl(row.value(QStringLiteral("portalURL")).toString());
    item.isPresentationOnlyMode = row.value(QStringLiteral("presentationOnly")).toBool();
    return item;
}

// One call, as a killed run may have kept it twice.
bool sameCall(const KXCallLogItem& a, const KXCallLogItem& b) {
    // The record id cannot decide this, because calls read from the journal or from kept files
    // have none yet.
    return a.remoteNumber == b.remoteNumber && a.callLogActionType == b.callLogActionType &&
           a.startTime == b.startTime && a.endTime == b.endTime;
}

// Dates are stored as milliseconds since 1970. An invalid date becomes SQL NULL, which dateFrom()
// turns back into an invalid date.
QVariant dateValue(const QDateTime& date) { return date.isValid() ? QVariant(date.toMSecsSinceEpoch()) : QVariant(); }

QDateTime dateFrom(const QVariant& value) {
    return value.isNull() ? QDateTime() : QDateTime::fromMSecsSinceEpoch(value.toLongLong());
}

// The participants of one load, parsed once per distinct text: a history holds the same
// few parties many times over. The lists are shared, not copied.
class ParticipantsCache {
public:
    QList<KXCallLogParticipant> from(const QString& text) {
        // No text and the empty array both mean no participants, so neither takes a place in the
        // cache.
        if (text.isEmpty() || text == QLatin1String("[]")) {
            return {};
        }
        const auto found = m_parsed.constFind(text);
        if (found != m_parsed.cend()) {
            return *found;
        }
        return *m_parsed.insert(text, participantsFrom(text));
    }

private:
    QHash<QString, QList<KXCallLogParticipant>> m_parsed;
};

} // namespace

// Lives on the service's own thread; every member is touched there only.
struct KXCallLogService::Store {
    // Set by the service's constructor before the first task is queued, which is why keep() can
    // read it on the caller's thread.
    QString path;
    // Qt registers connections by name for the whole process, so the random part stops two
    // services from sharing one connection.
    QString connectionName = QStringLiteral("KXCallLogService-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Names this run's files of ended calls, which a start of its own must not take as
    // an earlier run's. Set once, read from both threads.
    QString runToken = QUuid::createUuid().toString(QUuid::Id128);
    // True once the file is open and both tables exist. It goes back to false when the file has
    // disappeared and cannot be restored, which sends open() through the full opening again.
    bool opened = false;
    // The insert of a call, prepared once on the open connection and kept with it: a
    // connection opened anew (the file was written back or replaced) prepares it again.
    std::optional<QSqlQuery> insertQuery;

    ~Store() {
        // Statements and handles have to go before removeDatabase(), which otherwise finds the
        // connection still in use. That is also why the local handle below sits in a block of its
        // own.
        insertQuery.reset();
        if (QSqlDatabase::contains(connectionName)) {
            {
                QSqlDatabase db = QSqlDatabase::database(connectionName, false);
                db.close();
            }
            QSqlDatabase::removeDatabase(connectionName);
        }
    }

    // Gives the caller the open connection in db, and can be called before each operation because
    // an open connection with its file in place returns at once. If the file is gone, restoring it
    // through the live connection is tried first, and after that the file is opened from the
    // start. On false, db is not usable.
    bool open(QSqlDatabase& db) {
        QString reason;
        if (opened) {
            db = QSqlDatabase::database(connectionName, false);
            // An open connection alone proves little: on Unix a deleted file can still be written
            // through its open handle, and the calls would vanish with the handle. So the path is
            // checked as well.
            if (db.isOpen() && QFileInfo::exists(path)) {
                return true;
            }
            // The connection is opened again below or by the write-back: its statements go.
            insertQuery.reset();
            if (db.isOpen() && KXSQLiteFile::restoreIfDeleted(db, path, &reason)) {
                return true;
            }
            opened = false;
            db.close();
        }
        // Adding a connection under a name that exists would replace the old one, so a connection
        // left by an earlier opening is reused.
        db = QSqlDatabase::contains(connectionName)
                 ? QSqlDatabase::database(connectionName, false)
                 : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        if (!KXSQLiteFile::openChecked(db, path, &reason)) {
            VQX3Log::error("[%@] Cannot open the call history: %@", QStringLiteral("KXCallLogService"), reason);
            return false;
        }
        QSqlQuery create(db);
        // This runs at each full opening, hence IF NOT EXISTS. AUTOINCREMENT keeps SQLite from
        // giving the id of a deleted call to a later one, so an id the delegate still holds cannot
        // come to mean another call.
        if (!create.exec(QStringLiteral(
                "CREATE TABLE IF NOT EXISTS callLogs (id INTEGER PRIMARY KEY AUTOINCREMENT, userAddress TEXT NOT "
                "NULL, remoteNumber TEXT, lineAppearanceOwner TEXT, actionType INTEGER, startTime INTEGER, endTime "
                "INTEGER, duration REAL, callerPrivate INTEGER, participants TEXT, conferenceParticipants TEXT, "
                "isConference INTEGER, conferenceId TEXT, virtualRoomName TEXT, conferencePasscode TEXT, "
                "localUserName TEXT, portalURL TEXT, presentationOnly INTEGER)"))) {
            VQX3Log::error("[%@] Cannot prepare the call history: %@", QStringLiteral("KXCallLogService"),
                           create.lastError().text());
            // With the connection closed and opened still false, the next open() starts over and
            // tries to create the tables again.
            db.close();
            return false;
        }
        // The users whose history has taken the server's earlier calls.
        if (!create.exec(
                QStringLiteral("CREATE TABLE IF NOT EXISTS initialHistories (userAddress TEXT PRIMARY KEY)"))) {
            VQX3Log::error("[%@] Cannot prepare the call history: %@", QStringLiteral("KXCallLogService"),
                           create.lastError().text());
            db.close();
            return false;
        }
        opened = true;
        return true;
    }

    // Writes the server's earlier calls of the user into a history that never held any
    // of the user's calls, once: after that the history is the user's own.
    void takeInitialHistory(QSqlDatabase& db, const QString& user, const QList<KXCallLogItem>& initial) {
        // Nothing is marked for an empty list, so a server that has earlier calls at a later load
        // can still supply them.
        if (initial.isEmpty() || !db.transaction()) {
            return;
        }
        QSqlQuery mark(db);
        // The primary key with OR IGNORE makes the mark a test as well: the first insert for a
        // user affects one row, a repeated one affects none.
        mark.prepare(QStringLiteral("INSERT OR IGNORE INTO initialHistories (userAddress) VALUES (?)"));
        mark.addBindValue(user);
        QSqlQuery any(db);
        any.setForwardOnly(true);
        any.prepare(QStringLiteral("SELECT 1 FROM callLogs WHERE userAddress = ? LIMIT 1"));
        any.addBindValue(user);
        // A user who already has calls is marked too, and the commit keeps that mark. Otherwise,
        // clearing the history later would leave it empty and unmarked, and the next load would
        // bring the server's calls in.
        if (!mark.exec() || mark.numRowsAffected() != 1 || !any.exec() || any.next()) {
            any.finish();
            db.commit();
            return;
        }
        any.finish();
        for (const KXCallLogItem& item : initial) {
            if (!insert(user, item)) {
                // The rollback takes the mark back along with the calls inserted so far, so the
                // next load can try the whole list again.
                db.rollback();
                return;
            }
        }
        db.commit();
    }

    // Entries not written yet, oldest first, each with the object the delegate holds.
    struct Pending {
        std::shared_ptr<KXCallLogItem> shown; // its record id is set once it is written
        // The data that goes to the table and the journal. It is a copy apart from shown because
        // the main thread sets the record id in shown while this thread may be reading the entry.
        KXCallLogItem item;
        QString keptFile;            // the file that holds it until the store or the journal does
        bool fromEarlierRun = false; // a killed run may have written it to the store already
    };
    // flush() takes from the front and stops at the first failure, so the ids in the table follow
    // the order in which the calls were queued.
    QList<Pending> pending;

    // The calls that could not be written wait in a journal beside the store
    // ("CallLogs.pending.json"), so that a restart keeps them; they go into the store
    // once it can be written, and the journal goes with the last of them. Other users'
    // calls in it are kept as they are.
    QString journalPath() const {
        const QFileInfo info(path);
        return info.dir().filePath(info.completeBaseName() + QStringLiteral(".pending.json"));
    }
    // "CallLogs.ended-<run>-<n>.json": one ended call each, written at End.
    QString keptFilePrefix() const { return QFileInfo(path).completeBaseName() + QStringLiteral(".ended-"); }
    // Filled once by readJournal() and put back in front of the pending calls whenever
    // writeJournal() writes the file.
    QJsonArray otherUsersJournal;
    bool journalRead = false;
    // Lets writeJournal() leave the disk alone when nothing is pending and there is no journal to
    // clear away.
    bool journalOnDisk = false;

    void readJournal(const QString& user) {
        // The exchange sets the flag and answers its old value, so a second call returns here.
        // Reading the files twice would queue their calls twice.
        if (std::exchange(journalRead, true)) {
            return;
        }
        AtomicFile::removeLeftovers(journalPath());
        QList<Pending> own;
        readKeptFiles(user, own);
        QFile file(journalPath());
        if (!file.open(QIODevice::ReadOnly)) {
            // Calls of an earlier run go ahead of those already pending, as they are older.
            pending = own + pending;
            return;
        }
        journalOnDisk = true;
        // The calls from kept files are set aside so that the journal's come first. The final
        // order is journal, kept files, then what this run had pending.
        QList<Pending> kept = std::exchange(own, {});
        for (const QJsonValue& value : QJsonDocument::fromJson(file.readAll()).array()) {
            const QJsonObject row = value.toObject();
            if (row.value(QStringLiteral("userAddress")).toString() != user) {
                otherUsersJournal.append(row);
                continue;
            }
            const KXCallLogItem item = journalItem(row);
            auto shown = std::make_shared<KXCallLogItem>(item);
            shown->recordId = 0;
            own.append({shown, item});
        }
        VQX3Log::info("[%@] %ld calls that could not be written earlier are taken from %@",
                      QStringLiteral("KXCallLogService"), qint64(own.size()), journalPath());
        // A run killed between writing the journal and removing a call's own file left
        // the call in both.
        for (Pending& waiting : kept) {
            const bool inJournal = std::any_of(own.cbegin(), own.cend(), [&](const Pending& journaled) {
                return sameCall(journaled.item, waiting.item);
            });
            if (inJournal) {
                // The journal's entry stays in the list and the duplicate's file is deleted, so
                // the call is queued once.
                dropKeptFile(waiting);
            } else {
                own.append(waiting);
            }
        }
        pending = own + pending;
    }

    // The ended calls that an earlier run wrote at End and had not put in the store or
    // the journal yet, oldest first. A file cut short (the run died while writing it)
    // holds no call that had ended, and goes.
    void readKeptFiles(const QString& user, QList<Pending>& into) {
        const QFileInfo info(path);
        QList<std::pair<QString, KXCallLogItem>> found;
        for (const QFileInfo& file :
             info.dir().entryInfoList({keptFilePrefix() + QStringLiteral("*.json")}, QDir::Files | QDir::Hidden)) {
            // A file of this run belongs to a call whose own task adds it to the pending list.
            // logEndedCall() writes the file before that task runs, so taking it in here as well
            // would log the call twice.
            if (file.fileName().contains(runToken)) {
                continue;
            }
            QFile kept(file.absoluteFilePath());
            QJsonParseError error{};
            const QJsonDocument document =
                kept.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(kept.readAll(), &error) : QJsonDocument();
            if (!document.isObject()) {
                QFile::remove(file.absoluteFilePath());
                continue;
            }
            const QJsonObject row = document.object();
            // Another user's file stays on disk until a service for that user reads it.
            if (row.value(QStringLiteral("userAddress")).toString() != user) {
                continue;
            }
            found.append({file.absoluteFilePath(), journalItem(row)});
        }
        // The directory's order says nothing about time: the run token is random, and by name
        // "-10" comes before "-2". The end time puts the calls in sequence.
        std::sort(found.begin(), found.end(),
                  [](const auto& a, const auto& b) { return a.second.endTime < b.second.endTime; });
        for (const auto& [file, item] : found) {
            auto shown = std::make_shared<KXCallLogItem>(item);
            shown->recordId = 0;
            // The last value marks the call as coming from an earlier run, which makes flush()
            // look for it in the table before inserting it.
            into.append({shown, item, file, true});
        }
        if (!found.isEmpty()) {
            VQX3Log::info("[%@] %ld calls ended just before the program stopped are taken in",
                          QStringLiteral("KXCallLogService"), qint64(found.size()));
        }
    }

    // Writes a call ended in this run to a file of its own, at once on the caller's
    // thread. Only the write itself must be done: a killed program's data is the
    // system's already, and the store syncs it with its own write a moment later.
    QString keep(const QString& user, const KXCallLogItem& item, int number) const {
        const QFileInfo info(path);
        // A call can end before the store has been opened for the first time, when the directory
        // may not exist yet.
        if (!QDir().mkpath(info.absolutePath())) {
            return {};
        }
        const QString file = info.dir().filePath(keptFilePrefix() + runToken + QLatin1Char('-') +
                                                 QString::number(number) + QStringLiteral(".json"));
        const QByteArray bytes = QJsonDocument(journalRow(user, item)).toJson(QJsonDocument::Compact);
        const QByteArray name = QFile::encodeName(file);
        // O_EXCL makes the open fail if the name exists, so no kept call is overwritten. Mode 0600
        // leaves the file to its owner, as the row can hold numbers and a conference passcode.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            return {};
        }
        qsizetype written = 0;
        while (written < bytes.size()) {
            // write() may take fewer bytes than offered, so the loop goes on from the count
            // reached. An interrupted call is repeated; another error or a zero count ends the
            // loop and leaves the total short, which the check below notices.
            const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            written += n;
        }
        const bool closed = ::close(fd) == 0;
        // close() can report a write error that came late, so it counts as well. A partial file is
        // deleted and the empty answer tells the caller that the call is not on disk.
        if (written != bytes.size() || !closed) {
            ::unlink(name.constData());
            return {};
        }
        return file;
    }

    // To be called once the table or the journal holds the call, because until then the file may
    // be its only copy on disk. Clearing the name makes a second call do nothing.
    static void dropKeptFile(Pending& waiting) {
        if (!waiting.keptFile.isEmpty()) {
            QFile::remove(waiting.keptFile);
            waiting.keptFile.clear();
        }
    }

    // The record id of a call an earlier run may have stored before it died.
    std::optional<qint64> stored(const QString& user, const KXCallLogItem& item) {
        // No match and a store that cannot be opened give the same answer. flush() then goes on to
        // insert(), which fails by itself in the second case and leaves the call pending.
        QSqlDatabase db;
        if (!open(db)) {
            return std::nullopt;
        }
        QSqlQuery query(db);
        query.setForwardOnly(true);
        // IS also matches NULL, the stored form of an invalid date. With = such a call would not
        // be found and would go in a second time.
        query.prepare(QStringLiteral("SELECT id FROM callLogs WHERE userAddress = ? AND remoteNumber IS ? AND "
                                     "actionType = ? AND startTime IS ? AND endTime IS ? LIMIT 1"));
        query.addBindValue(user);
        query.addBindValue(item.remoteNumber);
        query.addBindValue(static_cast<int>(item.callLogActionType));
        query.addBindValue(dateValue(item.startTime));
        query.addBindValue(dateValue(item.endTime));
        if (query.exec() && query.next()) {
            return query.value(0).toLongLong();
        }
        return std::nullopt;
    }

    // Whether the journal holds what is pending (or nothing needs it).
    bool writeJournal(const QString& user) {
        if (pending.isEmpty() && !journalOnDisk) {
            return true;
        }
        // The journal is written anew as a whole, not appended to, so rows missing from these two
        // lists are gone from it. This is why readJournal() has to come first.
        QJsonArray rows = otherUsersJournal;
        for (const Pending& waiting : pending) {
            rows.append(journalRow(user, waiting.item));
        }
        if (rows.isEmpty()) {
            // If the file could not be deleted and is still there, the flag stays true and the
            // next call tries again. The answer is true either way, since no call depends on the
            // journal any more.
            journalOnDisk = !QFile::remove(journalPath()) && QFileInfo::exists(journalPath());
            return true;
        }
        if (AtomicFile::write(journalPath(), QJsonDocument(rows).toJson(QJsonDocument::Compact))) {
            journalOnDisk = true;
            return true;
        }
        VQX3Log::error("[%@] The calls that cannot be written are kept in memory only: %@ cannot be written either",
                       QStringLiteral("KXCallLogService"), journalPath());
        return false;
    }

    // Writes what is pending, in order, until a write fails; answers what went in with
    // its record id.
    QList<std::pair<std::shared_ptr<KXCallLogItem>, qint64>> flush(const QString& user, bool writesFail = false) {
        // With A, B and C pending and B failing, A is answered with its id and the journal then
        // holds B and C. Setting the ids in the shown objects is left to the caller, because those
        // objects belong to the main thread.
        QList<std::pair<std::shared_ptr<KXCallLogItem>, qint64>> written;
        // With writesFail set the table is not touched, and the pending calls go to the journal as
        // after a real failure.
        while (!pending.isEmpty() && !writesFail) {
            Pending& first = pending.first();
            // Only calls from kept files are looked up. The table may have received such a call
            // just before the earlier run died, with its file not yet deleted.
            std::optional<qint64> id = first.fromEarlierRun ? stored(user, first.item) : std::nullopt;
            if (!id) {
                id = insert(user, first.item);
            }
            if (!id) {
                break;
            }
            written.append({first.shown, *id});
            // The file goes after the insert, not before. If the program is killed in between, the
            // next run finds both and stored() recognises the call.
            dropKeptFile(first);
            pending.removeFirst();
        }
        // The journal has to be written before the files are dropped, or a kill in between would
        // lose the calls. If it cannot be written, the files stay as the copy on disk.
        if (writeJournal(user)) {
            // The journal holds the rest now; a call the journal holds is not looked for
            // in the store again.
            for (Pending& waiting : pending) {
                dropKeptFile(waiting);
                waiting.fromEarlierRun = false;
            }
        }
        return written;
    }

    std::optional<QList<KXCallLogItemPtr>> loadAll(const QString& user, int retentionDays, const QDateTime& now,
                                                   const QList<KXCallLogItem>& initial = {}, bool writesFail = false) {
        // Comes before open(), so that calls of an earlier run are pending, and are counted and
        // retried, even when the store cannot be opened.
        readJournal(user);
        QSqlDatabase db;
        if (!open(db)) {
            return std::nullopt;
        }
        takeInitialHistory(db, user, initial);
        // Calls kept from an earlier run go in first when they can; those that cannot
        // are shown after what the store holds.
        flush(user, writesFail);
        // insert() may have opened the connection again during the flush, so the handle is fetched
        // anew.
        db = QSqlDatabase::database(connectionName, false);
        if (retentionDays > 0) {
            // Calls older than the kept days go; the file is written only when there are.
            const qint64 cutoff = now.addDays(-retentionDays).toMSecsSinceEpoch();
            QSqlQuery expired(db);
            expired.setForwardOnly(true);
            expired.prepare(QStringLiteral("SELECT 1 FROM callLogs WHERE userAddress = ? AND startTime < ? LIMIT 1"));
            expired.addBindValue(user);
            expired.addBindValue(cutoff);
            if (!expired.exec() || expired.next()) {
                expired.finish();
                QSqlQuery expire(db);
                expire.prepare(QStringLiteral("DELETE FROM callLogs WHERE userAddress = ? AND startTime < ?"));
                expire.addBindValue(user);
                expire.addBindValue(cutoff);
                expire.exec();
            }
        }
        QSqlQuery query(db);
        query.setForwardOnly(true);
        // The value() indexes below follow this column order, id at 0 through presentationOnly at
        // 16, so a new column belongs at the end or shifts them. Ordering by id lists the calls in
        // the order they were written.
        query.prepare(QStringLiteral("SELECT id, remoteNumber, lineAppearanceOwner, actionType, startTime, endTime, "
                                     "duration, callerPrivate, participants, conferenceParticipants, isConference, "
                                     "conferenceId, virtualRoomName, conferencePasscode, localUserName, portalURL, "
                                     "presentationOnly FROM callLogs WHERE userAddress = ? ORDER BY id"));
        query.addBindValue(user);
        if (!query.exec()) {
            return std::nullopt;
        }
        QList<KXCallLogItemPtr> items;
        ParticipantsCache participants;
        while (query.next()) {
            auto item = std::make_shared<KXCallLogItem>();
            item->recordId = query.value(0).toLongLong();
            item->remoteNumber = query.value(1).toString();
            item->lineAppearanceOwner = query.value(2).toString();
            item->callLogActionType = static_cast<KXCallLogActionType>(query.value(3).toInt());
            item->startTime = dateFrom(query.value(4));
            item->endTime = dateFrom(query.value(5));
            item->totalDurationInSeconds = query.value(6).toDouble();
            item->isCallerPrivate = query.value(7).toBool();
            item->remoteParticipants = participants.from(query.value(8).toString());
            item->conferenceRemoteParticipants = participants.from(query.value(9).toString());
            item->isConference = query.value(10).toBool();
            item->conferenceId = query.value(11).toString();
            item->virtualRoomName = query.value(12).toString();
            item->conferencePasscode = query.value(13).toString();
            item->localUserName = query.value(14).toString();
            item->portalURL = QUrl(query.value(15).toString());
            item->isPresentationOnlyMode = query.value(16).toBool();
            items.append(item);
        }
        // The finished statement lets go of the file before the cache is released.
        query.finish();
        KXSQLiteFile::releaseCache(db);
        for (const Pending& waiting : pending) {
            // The shown object itself is listed and not a copy, so the record id set after a later
            // write reaches the entry the delegate holds.
            items.append(waiting.shown);
        }
        return items;
    }

    // Answers the new record id, or nothing when the store cannot be opened or written. The call
    // is not queued here: flush() leaves it pending, and takeInitialHistory() rolls back.
    std::optional<qint64> insert(const QString& user, const KXCallLogItem& item) {
        QSqlDatabase db;
        if (!open(db)) {
            return std::nullopt;
        }
        if (!insertQuery) {
            // Prepared in a local first, so a statement that failed to prepare is not kept for the
            // next call.
            QSqlQuery prepared(db);
            if (!prepared.prepare(QStringLiteral(
                    "INSERT INTO callLogs (userAddress, remoteNumber, lineAppearanceOwner, actionType, startTime, "
                    "endTime, duration, callerPrivate, participants, conferenceParticipants, isConference, "
                    "conferenceId, virtualRoomName, conferencePasscode, localUserName, portalURL, presentationOnly) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))) {
                VQX3Log::error("[%@] Cannot log a call: %@", QStringLiteral("KXCallLogService"),
                               prepared.lastError().text());
                return std::nullopt;
            }
            insertQuery = std::move(prepared);
        }
        QSqlQuery& query = *insertQuery;
        int position = 0;
        // The values are bound by position, 0 to 16, and have to stay in the order of the column
        // list above.
        for (const QVariant& value :
             {QVariant(user), QVariant(item.remoteNumber), QVariant(item.lineAppearanceOwner),
              QVariant(static_cast<int>(item.callLogActionType)), dateValue(item.startTime), dateValue(item.endTime),
              QVariant(item.totalDurationInSeconds), QVariant(item.isCallerPrivate),
              QVariant(participantsText(item.remoteParticipants)),
              QVariant(participantsText(item.conferenceRemoteParticipants)), QVariant(item.isConference),
              QVariant(item.conferenceId), QVariant(item.virtualRoomName), QVariant(item.conferencePasscode),
              QVariant(item.localUserName), QVariant(item.portalURL.toString()),
              QVariant(item.isPresentationOnlyMode)}) {
            query.bindValue(position++, value);
        }
        if (!query.exec()) {
            VQX3Log::error("[%@] Cannot log a call: %@", QStringLiteral("KXCallLogService"), query.lastError().text());
            // The failed statement is dropped, so the next attempt prepares a new one on whatever
            // connection is open by then.
            insertQuery.reset();
            return std::nullopt;
        }
        // Read before finish(), because the SQLite driver answers the id only while the query is
        // active.
        const qint64 id = query.lastInsertId().toLongLong();
        // Reset, so that the kept statement holds nothing of the file between calls.
        query.finish();
        return id;
    }

    // Deletes in one transaction, so either all the requested rows go or none do. An id that is
    // not in the table is no error. With all set, ids is ignored.
    bool remove(const QString& user, const QList<qint64>& ids, bool all) {
        QSqlDatabase db;
        if (!open(db) || !db.transaction()) {
            return false;
        }
        QSqlQuery query(db);
        bool ok = true;
        if (all) {
            query.prepare(QStringLiteral("DELETE FROM callLogs WHERE userAddress = ?"));
            query.addBindValue(user);
            ok = query.exec();
        } else {
            // The user is part of the condition, so an id that belongs to another user's call
            // deletes nothing.
            query.prepare(QStringLiteral("DELETE FROM callLogs WHERE userAddress = ? AND id = ?"));
            for (const qint64 id : ids) {
                query.addBindValue(user);
                query.addBindValue(id);
                ok = ok && query.exec();
            }
        }
        if (!ok || !db.commit()) {
            // A commit that fails can leave the transaction open, which would block the next one
            // on this connection, so it is rolled back as well.
            db.rollback();
            return false;
        }
        return true;
    }
};

QString KXCallLogService::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/CallLogs.sqlite");
}

// Nothing is opened here: the connection is created by the first task that needs it, on the pool's
// thread.
KXCallLogService::KXCallLogService(QString userAddress, QString path)
    : m_userAddress(std::move(userAddress)), m_pool(std::make_unique<QThreadPool>()),
      m_store(std::make_shared<Store>()) {
    m_store->path = std::move(path);
    // One thread runs the tasks one after another in the order they were queued, so Store needs no
    // lock, and a removal sees the calls added before it.
    m_pool->setMaxThreadCount(1);
    // The thread does not expire when idle. A Qt database connection may be used only on the
    // thread that created it, and a replacement thread could not go on with it.
    m_pool->setExpiryTimeout(-1);
}

KXCallLogService::~KXCallLogService() {
    if (m_retryTimer) {
        m_retryTimer->cancel();
    }
    // What could not be written yet gets a last try.
    auto store = std::move(m_store);
    // Calls that still do not go in are put in the journal if it can be written, for the next run
    // to read. The record ids are not passed on.
    m_pool->start([store, user = m_userAddress] { store->flush(user); });
    // The last reference is dropped on the pool's thread, so the connection is closed where it was
    // opened. Tasks queued earlier hold the store too, but they are done by then.
    m_pool->start([store = std::move(store)]() mutable { store.reset(); });
    // Blocks until the queued tasks have run, so destroying the service waits for the disk.
    m_pool->waitForDone();
}

// Setting a living delegate starts a load each time, and the history reaches the delegate through
// callLogServiceDidLoad. The service has to be owned by a shared_ptr, because load() finds its way
// back through weak_from_this().
void KXCallLogService::setDelegate(std::weak_ptr<KXCallLogServiceDelegate> delegate) {
    m_delegate = std::move(delegate);
    if (m_delegate.lock()) {
        load();
    }
}

std::shared_ptr<KXCapability> KXCallLogService::removeCallLogsCapability() const {
    return KXCapability::when(server().removalAllowed(), KXCapabilityDenialReason::InsufficientPermission);
}

std::shared_ptr<KXCapability> KXCallLogService::networkCallLogsCapability() const {
    return KXCapability::when(server().networkCallLogs(), KXCapabilityDenialReason::NotSupported);
}

// The callback runs later on the main thread, and only if the service and its delegate both still
// exist then. The locked pointer keeps the service alive while the callback runs.
void KXCallLogService::tell(
    std::function<void(KXCallLogServiceDelegate&, const std::shared_ptr<KXCallLogService>&)> callback) {
    std::weak_ptr<KXCallLogService> weak = weak_from_this();
    dispatchMain([weak, callback = std::move(callback)] {
        auto self = weak.lock();
        auto delegate = self ? self->delegate() : nullptr;
        if (delegate) {
            callback(*delegate, self);
        }
    });
}

void KXCallLogService::load() {
    // The server and the clock are asked here, before the task starts, so the pool's thread works
    // on plain copies and touches nothing but the store.
    const int status = server().takeNextLoadStatus();
    const int retention = server().retentionDays();
    const QDateTime now = Clock::current().now();
    QList<KXCallLogItem> initial;
    for (const SimulatedCallLogEntry& entry : server().initialHistory(m_userAddress)) {
        KXCallLogItem item;
        item.remoteNumber = entry.remoteNumber;
        item.callLogActionType = static_cast<KXCallLogActionType>(entry.actionType);
        item.startTime = entry.startTime;
        // The server gives a start and a length in seconds: 1.5 becomes 1500 ms after the start.
        item.endTime = entry.startTime.addMSecs(qint64(entry.durationInSeconds * 1000));
        item.totalDurationInSeconds = entry.durationInSeconds;
        item.isConference = entry.isConference;
        item.remoteParticipants.append(
            {KXCallLogParticipantSourceType::NetworkAddress, entry.displayName, entry.remoteNumber});
        initial.append(item);
    }
    std::weak_ptr<KXCallLogService> weak = weak_from_this();
    auto store = m_store;
    const QString user = m_userAddress;
    const bool writesFail = server().writesFail();
    m_pool->start([=] {
        // A status other than 0 skips the store altogether. It is reported as it is, with an empty
        // list; a store that cannot be read is reported as 1, and a successful load as 0.
        auto items = status == 0 ? store->loadAll(user, retention, now, initial, writesFail) : std::nullopt;
        const int reported = status != 0 ? status : (items ? 0 : 1);
        // Counted here because the pending list belongs to this thread; the main thread gets the
        // number.
        const qsizetype left = store->pending.size();
        dispatchMain([weak, items = items.value_or(QList<KXCallLogItemPtr>()), reported, left] {
            auto self = weak.lock();
            auto delegate = self ? self->delegate() : nullptr;
            if (delegate) {
                delegate->callLogServiceDidLoad(self, items, reported);
            }
            // Done without a delegate too, since this is what starts the retry timer for calls
            // left over from an earlier run.
            if (self) {
                self->pendingWritesDidChange(left);
            }
        });
    });
}

// For an entry that has no file of its own: until the task has run, it exists in memory only.
// Record id 0 means not written yet, whatever id the given item had.
void KXCallLogService::addCallLog(const KXCallLogItem& item) {
    auto shown = std::make_shared<KXCallLogItem>(item);
    shown->recordId = 0;
    writePending(shown, item);
}

// Runs on the caller's thread and answers the file's path, or an empty string when the call could
// not be kept. logEndedCall() goes on in either case; without a file the call just waits in memory
// for its task.
QString KXCallLogService::keepEndedCall(const KXCallLogItem& item) {
    if (!m_store || server().writesFail()) {
        return {};
    }
    // The counter is raised first, so this run's files end in -1, -2 and so on, and no two calls
    // share a name.
    const QString file = m_store->keep(m_userAddress, item, ++m_keptCount);
    if (file.isEmpty()) {
        VQX3Log::error("[%@] An ended call cannot be kept at once: %@ cannot be written",
                       QStringLiteral("KXCallLogService"), QFileInfo(m_store->path).absolutePath());
    }
    return file;
}

// Queues one entry and then writes whatever is pending. A null added is the timer's retry, which
// queues nothing new and tells the delegate of no addition.
void KXCallLogService::writePending(std::shared_ptr<KXCallLogItem> added, const KXCallLogItem& item, QString keptFile) {
    std::weak_ptr<KXCallLogService> weak = weak_from_this();
    auto store = m_store;
    const QString user = m_userAddress;
    const bool writesFail = server().writesFail();
    m_pool->start([weak, store, user, added, item, writesFail, keptFile] {
        // A journal of an earlier run is taken in first, so that writing it anew keeps it.
        store->readJournal(user);
        if (added) {
            store->pending.append({added, item, keptFile});
        }
        if (store->pending.isEmpty()) {
            return;
        }
        const auto written = store->flush(user, writesFail);
        const qsizetype left = store->pending.size();
        dispatchMain([weak, written, left, added] {
            // The ids are set on the main thread, where the delegate uses these objects, and
            // before it hears of the new entry. It therefore sees either the real id or 0 for a
            // call still waiting.
            for (const auto& [shown, id] : written) {
                shown->recordId = id;
            }
            auto self = weak.lock();
            if (!self) {
                return;
            }
            // The delegate hears of the entry written or not: one that cannot be written
            // now is shown, kept and written later, never dropped.
            if (added) {
                if (auto delegate = self->delegate()) {
                    delegate->callLogServiceDidAddCallLogs(self, {KXCallLogItemPtr(added)});
                }
            }
            self->pendingWritesDidChange(left);
        });
    });
}

// Reports changes of state, not single failures. With 2 calls left the error is logged and posted,
// with 3 left after that nothing more is said, and at 0 the recovery is posted once. It runs on
// the main thread, so m_writeFailing and the timer need no lock.
void KXCallLogService::pendingWritesDidChange(qsizetype left) {
    if (left == 0) {
        if (m_writeFailing) {
            m_writeFailing = false;
            VQX3Log::info("[%@] The calls kept while the call history could not be written are in it now",
                          QStringLiteral("KXCallLogService"));
            KXSQLiteFile::postLater(KXSQLiteFile::DidWritePendingNotification, m_store ? m_store->path : QString(),
                                    QString());
        }
        return;
    }
    if (!m_writeFailing) {
        m_writeFailing = true;
        VQX3Log::error("[%@] The call history cannot be written; %ld calls are kept and written later",
                       QStringLiteral("KXCallLogService"), qint64(left));
        KXSQLiteFile::postLater(KXSQLiteFile::DidFailToWriteNotification, m_store ? m_store->path : QString(),
                                QStringLiteral("The call history cannot be written."));
    }
    // A timer that is already running is left alone, so new calls neither add timers nor push the
    // retry back. The retry comes through here again with its own count, which sets the next timer
    // while calls remain.
    if (!m_retryTimer || !m_retryTimer->isActive()) {
        std::weak_ptr<KXCallLogService> weak = weak_from_this();
        m_retryTimer = Clock::current().schedule(RetryInterval, false, [weak] {
            if (auto self = weak.lock()) {
                self->writePending(nullptr, KXCallLogItem());
            }
        });
    }
}

void KXCallLogService::logEndedCall(const KXCall& call, const QDateTime& endTime) {
    const QDateTime startTime = call.creationTime();
    KXCallLogItem item;
    item.remoteNumber = call.remoteNumber();
    item.lineAppearanceOwner = call.lineAppearanceOwnerAddress();
    const bool answered = call.isAnswered();
    // Only an incoming call can be missed. An outgoing call that nobody answered is logged as
    // outgoing, with a duration of 0.
    item.callLogActionType = call.isIncoming()
                                 ? (answered ? KXCallLogActionType::Incoming : KXCallLogActionType::Missed)
                                 : KXCallLogActionType::Outgoing;
    item.startTime = startTime;
    item.endTime = endTime;
    // The start is the call's creation time: created at 10:00:00 and ended at 10:01:30.5, an
    // answered call gets 90.5 seconds.
    item.totalDurationInSeconds = answered ? startTime.msecsTo(endTime) / 1000.0 : 0;
    item.isConference = call.isConference();
    item.remoteParticipants.append(
        {KXCallLogParticipantSourceType::NetworkAddress, call.remoteDisplayName(), call.remoteNumber()});
    // On disk first, before anything else happens: the rest is the service thread's.
    QString kept = keepEndedCall(item);
    auto shown = std::make_shared<KXCallLogItem>(item);
    shown->recordId = 0;
    // The file's path travels with the entry, so that flush() can delete the file once the call is
    // stored elsewhere.
    writePending(shown, item, std::move(kept));
}

// Entries are matched by record id alone and null pointers are passed over. An empty list is no
// error: the handler hears of success and the delegate is not called.
void KXCallLogService::removeCallLogsWithArray(const QList<KXCallLogItemPtr>& items,
                                               KXCompletionHandler completionHandler) {
    QList<qint64> ids;
    for (const auto& item : items) {
        if (item) {
            ids.append(item->recordId);
        }
    }
    remove(ids, false, std::move(completionHandler));
}

void KXCallLogService::removeAllCallLogsWithCompletionHandler(KXCompletionHandler completionHandler) {
    remove({}, true, std::move(completionHandler));
}

// Checks the permission again, so a caller that did not ask removeCallLogsCapability() is refused
// here. The refusal goes through dispatchMain like the result of a real removal, so the handler is
// reached the same way in both cases.
void KXCallLogService::remove(const QList<qint64>& ids, bool all, KXCompletionHandler completionHandler) {
    if (!KXCapability::isAllowed(removeCallLogsCapability()) || server().removalFails()) {
        const Error error(KXErrorDomain, 1, QStringLiteral("The call history could not be changed."));
        dispatchMain([completionHandler, error] {
            if (completionHandler) {
                completionHandler(error);
            }
        });
        return;
    }
    std::weak_ptr<KXCallLogService> weak = weak_from_this();
    auto store = m_store;
    const QString user = m_userAddress;
    const int retention = server().retentionDays();
    const QDateTime now = Clock::current().now();
    m_pool->start([=] {
        // What goes is read first, so that the delegate hears exactly the removed entries.
        const auto before = store->loadAll(user, retention, now);
        const bool ok = before && store->remove(user, ids, all);
        QList<KXCallLogItemPtr> removed;
        if (ok) {
            for (const auto& item : *before) {
                if (all || ids.contains(item->recordId)) {
                    removed.append(item);
                }
            }
        }
        dispatchMain([weak, ok, removed, completionHandler] {
            // The handler runs before the delegate is told, and also when the service no longer
            // exists. The delegate hears only of a removal that succeeded and took at least one
            // entry.
            if (completionHandler) {
                completionHandler(ok ? std::nullopt
                                     : std::optional<Error>(Error(KXErrorDomain, 1,
                                                                  QStringLiteral("The call history is unavailable."))));
            }
            auto self = weak.lock();
            auto delegate = self ? self->delegate() : nullptr;
            if (ok && delegate && !removed.isEmpty()) {
                delegate->callLogServiceDidRemoveCallLogs(self, removed);
            }
        });
    });
}
