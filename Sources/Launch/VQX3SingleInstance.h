#pragma once

#include <QString>
#include <QStringList>

// One running instance of a program per user. The first start holds a lock on a file
// in the user's runtime folder (the kernel's, given up when the process ends however it
// ends, so that no lock is ever stale) and receives, over the program's local socket
// (URLEventCenter), the links of every later start; a later start hands its links
// over and ends. A later start without links asks the running instance to show itself.
class VQX3SingleInstance {
public:
    enum class Outcome {
        First = 0,      // this start holds the lock: it is the program
        HandedOver = 1, // the running instance took the links: this start ends
        Refused = 2,    // another instance holds the lock but took nothing: this start ends
    };

    // identifier: the program's bundle identifier in lower case.
    explicit VQX3SingleInstance(QString identifier);
    ~VQX3SingleInstance();
    VQX3SingleInstance(const VQX3SingleInstance&) = delete;
    VQX3SingleInstance& operator=(const VQX3SingleInstance&) = delete;

    // Takes the lock, or hands the links to the instance that holds it. Runs the event
    // loop of its own until the running instance answered, within the time-out (it is
    // meant for the start of the program, before its own loop runs).
    Outcome claim(const QStringList& links, int timeoutMs = 5000);
    // Once the program can take them (its URL receiver exists): starts receiving the
    // links of later starts and hands the program its own. False when the socket
    // cannot be opened; the program then only has its own links.
    bool receive(const QStringList& ownLinks, QString* error = nullptr);
    bool isFirst() const;
    // Stops receiving and gives the lock up (as the end of the instance does): for a
    // process that ends without unwinding, e.g. by a termination signal's default action,
    // which would leave the lock and the socket for the next start to find stale.
    void release();

    // The arguments that are links of the main bundle's URL schemes (any case), at most
    // URLEventCenter::MaximumLength long.
    static QStringList linkArguments(const QStringList& arguments);
    static QString lockPath(const QString& identifier);

private:
    // Takes the lock unless another process holds it.
    bool tryLock(const QString& path);

    QString m_identifier;
    int m_lock = -1; // the locked file's descriptor
};
