#pragma once

#include "AddressBookStore.h"
#include "LocalCalendarStore.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The desktop's address books and calendars are read through Evolution Data Server's
// client libraries, which bring some fifty shared libraries of their own. They live in
// a module, LorimelLocalStores, that the stores load the first time they read, so that
// a program whose user keeps no local stores (or has not signed in yet) never maps
// them. The module binds to nothing of the program: what goes wrong in it comes back
// through the error function, which the program writes to its log.
struct LocalStoresEntry {
    using Error = std::function<void(const QString& text)>;
    // Each reads synchronously, on the caller's (worker) thread.
    AddressBookSnapshot (*readAddressBooks)(const Error& error);
    LocalCalendarSnapshot (*readCalendars)(const QDateTime& from, const QDateTime& to, const Error& error);
    QList<AddressBookPerson> (*readVCards)(const QString& text, QString* error);
    QString (*writeVCards)(const QList<AddressBookPerson>& persons);
    // Watches the calendars on a thread of its own; changed runs on that thread, once per
    // burst of changes. The watch ends (and its thread is joined) in stopWatching.
    void* (*watchCalendars)(std::function<void()> changed, const Error& error);
    void (*stopWatching)(void* watch);
};

// The module's one exported function.
using LocalStoresEntryFunction = const LocalStoresEntry* (*)();
inline constexpr char LocalStoresEntryName[] = "lorimelLocalStores";

namespace LocalStoresModule {
inline const QString ClassName = QStringLiteral("LocalStoresModule");
// The module's entry, loaded on the first call from any thread; nullptr (with an error
// line in the log, once) when the module cannot be found or loaded.
const LocalStoresEntry* entry();
// Whether entry() has found the module (since the last searchIn).
bool loaded();
// Where entry() looks for the module from now on, in order, in place of the program's
// own places (beside the program, its modules folder, the build's copy), which an empty
// list restores; forgets what was loaded or not (a loaded module stays mapped). For
// runs that must find another module or none.
void searchIn(const QStringList& paths);
} // namespace LocalStoresModule
