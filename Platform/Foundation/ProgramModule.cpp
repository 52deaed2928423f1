#include "ProgramModule.h"

#include "LoaderTables.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

QStringList programModuleCandidates(const QString& name, const QString& buildCopy) {
    QStringList paths;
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
