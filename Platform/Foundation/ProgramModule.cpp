/*
 * Finds a module of the program on disk, loads it and hands out the address of its one entry
 * function. BackgroundModule runs that load on a pool thread and steps m_state from NotAsked
 * through Loading to Ended; searchIn sets it back to NotAsked. The worker alone writes the result
 * while the state is Loading, and readers touch it only after seeing Ended.
 */
#include "ProgramModule.h"

#include "Dispatch.h"
#include "LoaderTables.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QThreadPool>

QStringList programModuleCandidates(const QString& name, const QString& buildCopy) {
    QStringList paths;
    // Without an application object there is no program folder to start from, so only the build's
    // copy can be listed, or nothing. With the program in /opt/a/bin, the second path is
    // /opt/a/bin/../lib/lorimel/ plus the name.
    if (QCoreApplication::instance()) {
        const QDir folder(QCoreApplication::applicationDirPath());
        paths << folder.filePath(name);
        paths << folder.filePath(QStringLiteral("../lib/lorimel/") + name);
    }
    if (!buildCopy.isEmpty()) {
        paths << buildCopy;
    }
    return paths;
}

QFunctionPointer loadProgramModule(const QStringList& candidates, const char* entry, QString* loadedFrom,
                                   QString* failure) {
    auto* library = new QLibrary();
    library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    QString reason = QStringLiteral("no module at %1").arg(candidates.join(QStringLiteral(", ")));
    for (const QString& path : candidates) {
        library->setFileName(path);
        if (!library->load()) {
            // Each failed candidate overwrites the reason, so the caller gets that of the last one
            // tried.
            reason = library->errorString();
            continue;
        }
        if (const QFunctionPointer found = library->resolve(entry)) {
            if (loadedFrom) {
                *loadedFrom = library->fileName();
            }
            // The tables the loader bound the module and its libraries with go once its
            // own first loads have settled.
            LoaderTables::releaseSoon();
            return found; // the library stays loaded: what it made may outlive any caller
        }
        reason = library->errorString();
        library->unload();
    }
    delete library;
    if (failure) {
        *failure = reason;
    }
    return nullptr;
}

// The entry name is kept as a bare pointer, so its characters must outlive this object; buildCopy
// is copied.
BackgroundModule::BackgroundModule(QString name, const char* buildCopy, const char* entryName)
    : m_name(std::move(name)), m_buildCopy(QString::fromUtf8(buildCopy)), m_entryName(entryName) {}

bool BackgroundModule::start(std::function<void(QFunctionPointer, const QString&, const QString&)> logged,
                             std::function<void()> ended) {
    int expected = NotAsked;
    // Of several callers at once, one wins the exchange; the others return false and their
    // callbacks are dropped.
    if (!m_state.compare_exchange_strong(expected, Loading)) {
        return false;
    }
    const QStringList candidates = !m_paths.isEmpty() ? m_paths : programModuleCandidates(m_name, m_buildCopy);
    // The task holds this, so the object must outlive the load.
    QThreadPool::globalInstance()->start(
        [this, candidates, logged = std::move(logged), ended = std::move(ended)]() mutable {
            QString from;
            m_failure.clear();
            m_entry = loadProgramModule(candidates, m_entryName, &from, &m_failure);
            if (logged) {
                logged(m_entry, from, m_failure);
            }
            // The release store pairs with the acquire in ended(): whoever sees Ended also sees
            // m_entry and m_failure.
            m_state.store(Ended, std::memory_order_release);
            if (ended) {
                dispatchMain(std::move(ended));
            }
        });
    return true;
}

bool BackgroundModule::ended() const { return m_state.load(std::memory_order_acquire) == Ended; }

QFunctionPointer BackgroundModule::entry(QString* failure) const {
    // Until then failure is left untouched.
    if (!ended()) {
        return nullptr;
    }
    if (failure) {
        *failure = m_failure;
    }
    return m_entry;
}

bool BackgroundModule::searchIn(const QStringList& paths) {
    if (m_state.load(std::memory_order_acquire) == Loading) {
        return false;
    }
    m_paths = paths;
    m_entry = nullptr;
    m_failure.clear();
    m_state.store(NotAsked, std::memory_order_release);
    return true;
}
