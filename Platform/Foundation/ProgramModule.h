#pragma once

#include <QFunctionPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// The places a module of the program is looked for, in order: beside the program, in
// the modules folder of an installation (<prefix>/lib/lorimel beside <prefix>/bin),
// then the build's own copy (programs run from the build, the tests), when given.
QStringList programModuleCandidates(const QString& name, const QString& buildCopy = QString());

// Loads the first of the candidates that is a module with the entry (every symbol bound
// as it loads, so that one missing fails here and not in a call later) and keeps it
// loaded for the rest of the run; the entry's address, or nullptr with the reason in
// failure. loadedFrom names the file loaded.
QFunctionPointer loadProgramModule(const QStringList& candidates, const char* entry, QString* loadedFrom,
                                   QString* failure);

// A module of the program loaded at most once, on a worker of the thread pool, when first
// asked for, so that no first window waits for it and the main thread never blocks on the
// loader. What the load found (its entry, or the reason it failed) is written on the
// worker and read once ended() answers true.
class BackgroundModule {
public:
    // name: the module's file name; buildCopy: the build's own copy; entryName: the one
    // function it exports.
    BackgroundModule(QString name, const char* buildCopy, const char* entryName);
    BackgroundModule(const BackgroundModule&) = delete;
    BackgroundModule& operator=(const BackgroundModule&) = delete;

    // Starts the load unless one was started since the last searchIn; logged runs on the
    // worker once it has ended, before ended() answers true; ended runs on the main thread
    // after that. False when a load had been started already (neither runs then).
    bool start(std::function<void(QFunctionPointer entry, const QString& from, const QString& failure)> logged,
               std::function<void()> ended);
    // Whether a load has ended, found or not.
    bool ended() const;
    // The entry once a load has ended (nullptr before, or when it failed); with the
    // reason of the failure.
    QFunctionPointer entry(QString* failure = nullptr) const;
    // Where the next load looks, in order, in place of the program's own places (which an
    // empty list restores); forgets the load that has ended (a loaded module stays
    // mapped). False, changing nothing, while a load is under way.
    bool searchIn(const QStringList& paths);

private:
    enum State { NotAsked, Loading, Ended };
    const QString m_name;
    const QString m_buildCopy;
    const char* const m_entryName;
    std::atomic<int> m_state{NotAsked};
    QFunctionPointer m_entry = nullptr;
    QString m_failure;
    QStringList m_paths; // the program's own places when empty
};
