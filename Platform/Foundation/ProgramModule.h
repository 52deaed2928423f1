#pragma once

#include <QFunctionPointer>
#include <QString>
#include <QStringList>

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
