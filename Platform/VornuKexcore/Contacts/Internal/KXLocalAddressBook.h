#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/VornuKexcore/Contacts/KXContactFields.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QObject;
class QThread;

// The user's local address book: a SQLite database (Qt SQL) in the user's data
// folder, read and written on a thread of its own. Every answer comes back later on
// the main thread. A write runs in one transaction: when it fails (a read-only file,
// a full disk) nothing of it is kept and the error is handed back.
class KXLocalAddressBook {
public:
    using LoadHandler = std::function<void(const QList<KXContactData>& contacts, const std::optional<Error>& error)>;
    using WriteHandler = std::function<void(const KXContactData& saved, const std::optional<Error>& error)>;
    using RemoveHandler = std::function<void(const std::optional<Error>& error)>;

    // "AddressBook.sqlite" in the application's data folder.
    static QString defaultPath();

    explicit KXLocalAddressBook(QString path = defaultPath());
    ~KXLocalAddressBook();
    KXLocalAddressBook(const KXLocalAddressBook&) = delete;
    KXLocalAddressBook& operator=(const KXLocalAddressBook&) = delete;

    QString path() const { return m_path; }

    void load(LoadHandler handler);
    // A new contact: the book gives it its id ("local-N").
    void insert(const KXContactData& contact, WriteHandler handler);
    void update(const KXContactData& contact, WriteHandler handler);
    void remove(const QString& contactId, RemoveHandler handler);
    // Many new contacts in one transaction (seeding, imports).
    void insertAll(const QList<KXContactData>& contacts, LoadHandler handler);

    static bool isLocalContactId(const QString& contactId) { return contactId.startsWith(QLatin1String("local-")); }

private:
    struct Worker;
    QString m_path;
    std::unique_ptr<QThread> m_thread;
    QObject* m_context = nullptr; // lives on the thread
    std::shared_ptr<Worker> m_worker;
};
