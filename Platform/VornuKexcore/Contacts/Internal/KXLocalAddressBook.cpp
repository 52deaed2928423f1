/*
 * Keeps contacts as rows of one SQLite table, with phones, e-mails and IM addresses folded into
 * JSON text columns. The public methods post a closure to m_context, which lives on the book's
 * thread; the closure works through the shared Worker and posts the result to the main thread.
 * Requests thus run one after another on one connection, which Worker::open makes or checks at the
 * start of each. Closures hold the Worker and not the book, so an answer can still arrive after
 * the book is gone.
 */
#include "KXLocalAddressBook.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/VornuKexcore/Internal/KXSQLiteFile.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QVariant>

#include <atomic>

namespace {

// Qt finds connections by name across the whole process, and adding one under a name in use
// replaces the old one. Counting up gives each book its own, "KXLocalAddressBook-1", then
// "KXLocalAddressBook-2"; atomic, so that books may be made on different threads.
std::atomic<int> addressBookConnectionCounter{0};

// The keys and the numeric type values are the stored format that contactFrom reads back, so
// changing a key or renumbering the enum would misread saved books. A default number "100" of type
// value 2 becomes [{"d":true,"n":"100","t":2}], and no phones become [].
QString addressBookPhonesJson(const QList<KXContactPhoneField>& phones) {
    QJsonArray array;
    for (const auto& phone : phones) {
        array.append(QJsonObject{{QStringLiteral("n"), phone.phoneNumber},
                                 {QStringLiteral("t"), int(phone.type)},
                                 {QStringLiteral("d"), phone.isDefaultPhoneNumber}});
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QString addressBookEmailsJson(const QList<KXContactEmailAddressField>& emails) {
    QJsonArray array;
    for (const auto& email : emails) {
        array.append(QJsonObject{{QStringLiteral("a"), email.address}, {QStringLiteral("t"), int(email.type)}});
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// The type is stored as text here, not as a number, and contactFrom reads it with toString().
QString addressBookImsJson(const QList<KXContactIMAddressField>& ims) {
    QJsonArray array;
    for (const auto& im : ims) {
        array.append(QJsonObject{{QStringLiteral("v"), im.value}, {QStringLiteral("t"), im.type}});
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// A NULL column, empty text or text that is not a JSON array gives an empty array, so a contact
// with a bad list loads without those entries instead of failing the whole book.
QJsonArray addressBookArray(const QVariant& value) {
    return QJsonDocument::fromJson(value.toString().toUtf8()).array();
}

Error addressBookError(const QString& what, const QString& reason) {
    QVariantMap userInfo;
    userInfo.insert(Error::LocalizedDescriptionKey, what + QStringLiteral(": ") + reason);
    return Error(KXErrorDomain, KXErrorFailed, userInfo);
}

Error addressBookError(const QString& what, const QSqlError& sqlError) {
    return addressBookError(what, sqlError.text());
}

} // namespace

// The database connection; touched only on the address book's thread.
struct KXLocalAddressBook::Worker {
    QString path;
    QString connectionName;
    // The mode of the current connection; open() compares it with the file's present permission
    // and reopens when they differ.
    bool openedReadOnly = false;

    // Has to run on the thread that opened the connection, since Qt allows a connection to be used
    // only there. The handle sits in an inner block because removeDatabase() wants no handle to
    // the connection left.
    ~Worker() {
        if (QSqlDatabase::contains(connectionName)) {
            {
                QSqlDatabase db = QSqlDatabase::database(connectionName, false);
                db.close();
            }
            QSqlDatabase::removeDatabase(connectionName);
        }
    }

    // The connection, opened read-only when the file may not be written (so that a
    // file the user protected is never changed, whoever runs the program).
    std::optional<Error> open(QSqlDatabase& db) {
        const QFileInfo info(path);
        // Looks at the owner's write bit, not at whether this process could write: mode 0444 gives
        // read-only even for root, 0644 does not. A file that does not exist yet counts as
        // writable, so that it can be created.
        const bool readOnly = info.exists() && !(info.permissions() & QFileDevice::WriteOwner);
        QString reason;
        if (QSqlDatabase::contains(connectionName)) {
            db = QSqlDatabase::database(connectionName, false);
            // A book deleted while open is written back from the connection.
            if (db.isOpen() && readOnly == openedReadOnly && KXSQLiteFile::restoreIfDeleted(db, path, &reason)) {
                return std::nullopt;
            }
            // Reached when the connection is closed, its mode is out of date or the deleted file
            // could not be restored. Connect options take effect on opening, so it must be closed
            // before they are set again.
            db.close();
        } else {
            // SQLite creates a missing file but not its folder.
            QDir().mkpath(info.absolutePath());
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        }
        // The busy time-out lets a statement wait up to 2000 ms for a lock held by another
        // connection before it fails.
        db.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000")
                                      : QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
        openedReadOnly = readOnly;
        // A damaged book is moved aside and a new one made.
        if (!KXSQLiteFile::openChecked(db, path, &reason)) {
            return addressBookError(QStringLiteral("Cannot open the address book"), reason);
        }
        // A read-only file cannot take the table, so loadAll checks for it itself. AUTOINCREMENT
        // does not hand out the id of a removed row again, so an old "local-N" cannot come to mean
        // another contact.
        if (!readOnly) {
            QSqlQuery create(db);
            if (!create.exec(QStringLiteral(
                    "CREATE TABLE IF NOT EXISTS contacts (id INTEGER PRIMARY KEY AUTOINCREMENT, first_name TEXT, "
                    "last_name TEXT, display_name TEXT, company TEXT, department TEXT, title TEXT, notes TEXT, "
                    "favorite INTEGER NOT NULL DEFAULT 0, has_rank INTEGER NOT NULL DEFAULT 0, rank REAL NOT NULL "
                    "DEFAULT 0, phones TEXT, emails TEXT, ims TEXT)"))) {
                return addressBookError(QStringLiteral("Cannot create the address book"), create.lastError());
            }
        }
        return std::nullopt;
    }

    // Reads columns by position, so the numbers must follow the SELECT list in loadAll: a column
    // added in the middle there shifts those after it here.
    static KXContactData contactFrom(const QSqlQuery& query) {
        KXContactData data;
        data.contactId = QStringLiteral("local-%1").arg(query.value(0).toLongLong());
        data.firstName = query.value(1).toString();
        data.lastName = query.value(2).toString();
        data.displayName = query.value(3).toString();
        data.company = query.value(4).toString();
        data.department = query.value(5).toString();
        data.title = query.value(6).toString();
        data.notes = query.value(7).toString();
        data.favorite = query.value(8).toBool();
        data.hasRank = query.value(9).toBool();
        data.rank = query.value(10).toDouble();
        for (const auto& value : addressBookArray(query.value(11))) {
            const auto o = value.toObject();
            data.phoneNumbers.append({o.value(QStringLiteral("n")).toString(),
                                      KXContactPhoneNumberType(o.value(QStringLiteral("t")).toInt()),
                                      o.value(QStringLiteral("d")).toBool(), true});
        }
        for (const auto& value : addressBookArray(query.value(12))) {
            const auto o = value.toObject();
            data.emailAddresses.append({o.value(QStringLiteral("a")).toString(),
                                        KXContactEmailAddressType(o.value(QStringLiteral("t")).toInt()), true});
        }
        for (const auto& value : addressBookArray(query.value(13))) {
            const auto o = value.toObject();
            data.IMAddresses.append(
                {o.value(QStringLiteral("v")).toString(), o.value(QStringLiteral("t")).toString(), true});
        }
        data.contactSources = {KXContactSourceType::Local};
        data.canAddEmailAddress = true;
        data.canAddIMAddress = true;
        return data;
    }

    // Serves both INSERT and UPDATE, so the two statements must use these same placeholder names;
    // update binds :id itself. A new column needs a place here, in both statements, in CREATE
    // TABLE, in the SELECT and in contactFrom.
    static void bindFields(QSqlQuery& query, const KXContactData& c) {
        query.bindValue(QStringLiteral(":first"), c.firstName);
        query.bindValue(QStringLiteral(":last"), c.lastName);
        query.bindValue(QStringLiteral(":display"), c.displayName);
        query.bindValue(QStringLiteral(":company"), c.company);
        query.bindValue(QStringLiteral(":department"), c.department);
        query.bindValue(QStringLiteral(":title"), c.title);
        query.bindValue(QStringLiteral(":notes"), c.notes);
        query.bindValue(QStringLiteral(":favorite"), c.favorite ? 1 : 0);
        query.bindValue(QStringLiteral(":hasRank"), c.hasRank ? 1 : 0);
        query.bindValue(QStringLiteral(":rank"), c.rank);
        query.bindValue(QStringLiteral(":phones"), addressBookPhonesJson(c.phoneNumbers));
        query.bindValue(QStringLiteral(":emails"), addressBookEmailsJson(c.emailAddresses));
        query.bindValue(QStringLiteral(":ims"), addressBookImsJson(c.IMAddresses));
    }

    // The error returns come before the first append, so a failed load leaves the list as it was.
    std::optional<Error> loadAll(QList<KXContactData>& contacts) {
        QSqlDatabase db;
        if (auto error = open(db)) {
            return error;
        }
        if (!db.tables().contains(QStringLiteral("contacts"))) {
            return std::nullopt; // a read-only file that was never written: an empty book
        }
        QSqlQuery query(db);
        // Must be set before exec(); the rows are read once, in order, so Qt need not cache them.
        query.setForwardOnly(true);
        if (!query.exec(
                QStringLiteral("SELECT id, first_name, last_name, display_name, company, department, title, "
                               "notes, favorite, has_rank, rank, phones, emails, ims FROM contacts ORDER BY id"))) {
            return addressBookError(QStringLiteral("Cannot read the address book"), query.lastError());
        }
        while (query.next()) {
            contacts.append(contactFrom(query));
        }
        // Ends the statement first, since an active one would keep its read lock while the cache
        // is released.
        query.finish();
        KXSQLiteFile::releaseCache(db);
        return std::nullopt;
    }

    // Runs the writes in one transaction; nothing stays of a failed one.
    std::optional<Error> transaction(const std::function<std::optional<Error>(QSqlDatabase&)>& writes) {
        // open() comes before the transaction starts because it may reopen the connection or
        // create the table. The callback must report a failure through its return value, as that
        // decides between rollback and commit.
        QSqlDatabase db;
        if (auto error = open(db)) {
            return error;
        }
        if (!db.transaction()) {
            return addressBookError(QStringLiteral("Cannot write the address book"), db.lastError());
        }
        if (auto error = writes(db)) {
            db.rollback();
            return error;
        }
        if (!db.commit()) {
            // The error is taken before the rollback, which may overwrite lastError(). A commit
            // that fails on a lock leaves the transaction open, and without the rollback the next
            // request could not begin its own.
            const auto error = addressBookError(QStringLiteral("Cannot write the address book"), db.lastError());
            db.rollback();
            return error;
        }
        return std::nullopt;
    }

    // Meant to be called inside transaction(). An id the contact came with is ignored: SQLite
    // assigns one, and the contact gets it once the row is in, so row 12 gives "local-12".
    std::optional<Error> insertOne(QSqlDatabase& db, KXContactData& contact) {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("INSERT INTO contacts (first_name, last_name, display_name, company, department, "
                                     "title, notes, favorite, has_rank, rank, phones, emails, ims) VALUES (:first, "
                                     ":last, :display, :company, :department, :title, :notes, :favorite, :hasRank, "
                                     ":rank, :phones, :emails, :ims)"));
        bindFields(query, contact);
        if (!query.exec()) {
            return addressBookError(QStringLiteral("Cannot add the contact"), query.lastError());
        }
        contact.contactId = QStringLiteral("local-%1").arg(query.lastInsertId().toLongLong());
        contact.contactSources = {KXContactSourceType::Local};
        return std::nullopt;
    }
};

QString KXLocalAddressBook::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/AddressBook.sqlite");
}

// Path and connection name are set before the thread starts, so the worker needs no lock. The
// database is not opened until the first request.
KXLocalAddressBook::KXLocalAddressBook(QString path)
    : m_path(std::move(path)), m_thread(std::make_unique<QThread>()), m_worker(std::make_shared<Worker>()) {
    m_worker->path = m_path;
    m_worker->connectionName = QStringLiteral("KXLocalAddressBook-%1").arg(++addressBookConnectionCounter);
    m_thread->setObjectName(QStringLiteral("KXLocalAddressBook"));
    // Work posted to this object runs on the thread it was moved to. It has no parent, as Qt does
    // not move an object that has one, so the finished signal arranges its deletion.
    m_context = new QObject;
    m_context->moveToThread(m_thread.get());
    QObject::connect(m_thread.get(), &QThread::finished, m_context, &QObject::deleteLater);
    m_thread->start();
}

KXLocalAddressBook::~KXLocalAddressBook() {
    // The connection goes on its own thread, after the work queued before it.
    QMetaObject::invokeMethod(
        m_context, [worker = std::move(m_worker)]() mutable { worker.reset(); }, Qt::QueuedConnection);
    // Destroying a QThread that still runs would abort the program, so wait() blocks until a
    // request in progress is done and the thread has ended.
    m_thread->quit();
    m_thread->wait();
}

void KXLocalAddressBook::load(LoadHandler handler) {
    QMetaObject::invokeMethod(
        m_context,
        [worker = m_worker, handler = std::move(handler)] {
            QList<KXContactData> contacts;
            const auto error = worker->loadAll(contacts);
            dispatchMain([handler, contacts, error] {
                if (handler) {
                    handler(contacts, error);
                }
            });
        },
        Qt::QueuedConnection);
}

void KXLocalAddressBook::insert(const KXContactData& contact, WriteHandler handler) {
    QMetaObject::invokeMethod(
        m_context,
        [worker = m_worker, contact, handler = std::move(handler)] {
            // A copy, because the closure's captures are const and insertOne writes the new id
            // into the contact. The saved contact counts only when error is empty.
            KXContactData saved = contact;
            const auto error = worker->transaction([&](QSqlDatabase& db) { return worker->insertOne(db, saved); });
            dispatchMain([handler, saved, error] {
                if (handler) {
                    handler(saved, error);
                }
            });
        },
        Qt::QueuedConnection);
}

// If the third of five contacts fails, the first two are rolled back, the last two are not tried
// and the handler gets an empty list with the error. On success the list keeps its order and
// carries the new ids.
void KXLocalAddressBook::insertAll(const QList<KXContactData>& contacts, LoadHandler handler) {
    QMetaObject::invokeMethod(
        m_context,
        [worker = m_worker, contacts, handler = std::move(handler)] {
            QList<KXContactData> saved = contacts;
            const auto error = worker->transaction([&](QSqlDatabase& db) -> std::optional<Error> {
                for (auto& contact : saved) {
                    if (auto failure = worker->insertOne(db, contact)) {
                        return failure;
                    }
                }
                return std::nullopt;
            });
            if (error) {
                saved.clear();
            }
            dispatchMain([handler, saved, error] {
                if (handler) {
                    handler(saved, error);
                }
            });
        },
        Qt::QueuedConnection);
}

void KXLocalAddressBook::update(const KXContactData& contact, WriteHandler handler) {
    QMetaObject::invokeMethod(
        m_context,
        [worker = m_worker, contact, handler = std::move(handler)] {
            const auto error = worker->transaction([&](QSqlDatabase& db) -> std::optional<Error> {
                QSqlQuery query(db);
                query.prepare(QStringLiteral(
                    "UPDATE contacts SET first_name = :first, last_name = :last, display_name = :display, company = "
                    ":company, department = :department, title = :title, notes = :notes, favorite = :favorite, "
                    "has_rank = :hasRank, rank = :rank, phones = :phones, emails = :emails, ims = :ims WHERE id = "
                    ":id"));
                Worker::bindFields(query, contact);
                // "local-12" gives 12. Text with no number after the prefix gives 0, which matches
                // no row, as SQLite numbers these rows from 1.
                query.bindValue(QStringLiteral(":id"), contact.contactId.mid(6).toLongLong());
                if (!query.exec()) {
                    return addressBookError(QStringLiteral("Cannot change the contact"), query.lastError());
                }
                // SQLite counts a matched row even if its values stay the same, so 0 means that
                // the id is unknown. Returning the error also rolls the transaction back.
                if (query.numRowsAffected() != 1) {
                    return Error(KXErrorDomain, KXErrorInvalidParameter,
                                 QStringLiteral("The contact is not in the address book"));
                }
                return std::nullopt;
            });
            dispatchMain([handler, contact, error] {
                if (handler) {
                    handler(contact, error);
                }
            });
        },
        Qt::QueuedConnection);
}

// Unlike update, this does not look at the number of rows: removing an id that is not in the book
// succeeds.
void KXLocalAddressBook::remove(const QString& contactId, RemoveHandler handler) {
    QMetaObject::invokeMethod(
        m_context,
        [worker = m_worker, contactId, handler = std::move(handler)] {
            const auto error = worker->transaction([&](QSqlDatabase& db) -> std::optional<Error> {
                QSqlQuery query(db);
                query.prepare(QStringLiteral("DELETE FROM contacts WHERE id = :id"));
                query.bindValue(QStringLiteral(":id"), contactId.mid(6).toLongLong());
                if (!query.exec()) {
                    return addressBookError(QStringLiteral("Cannot remove the contact"), query.lastError());
                }
                return std::nullopt;
            });
            dispatchMain([handler, error] {
                if (handler) {
                    handler(error);
                }
            });
        },
        Qt::QueuedConnection);
}
