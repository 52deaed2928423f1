#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <functional>
#include <optional>

// Files written whole or not at all. Every stored file the program keeps (property
// lists, the client library's JSON, desktop entries) goes through write(): the bytes go
// to a temporary file beside the target, every write, the sync and the close are
// checked, and only then does the temporary file take the target's place. On any
// failure the target stays as it was and the temporary file is removed.
//
// A save that failed (a full disk, most often) is handed to saveLater(): the waiting
// saves are made again as soon as another write succeeds, every RetrySeconds while
// any waits, and at quit (savePending()).
namespace AtomicFile {

// Posted on the main thread when a write fails because the disk (or the user's quota)
// is full: once while it stays full, again only after a write has succeeded in between.
inline const QString DidFailToSaveNotification = QStringLiteral("LorimelDidFailToSaveFileNotification");
inline const QString PathKey = QStringLiteral("path");
inline const QString DiskFullKey = QStringLiteral("diskFull"); // true

inline constexpr double RetrySeconds = 30.0;

// Writes data to path. permissions, when given, are the new file's; otherwise those of
// the file it replaces are kept, and a new file is the user's alone (0600). A symbolic
// link at path is followed: its target is replaced. error, when given, says why a write
// failed.
bool write(const QString& path, const QByteArray& data, QString* error = nullptr,
           std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// Removes the temporary files ("." + name + ".XXXXXX" beside path) that writes of
// path left when their program was killed in the middle. A write in progress holds a
// lock on its temporary file and is left alone. Answers how many went.
int removeLeftovers(const QString& path);

// Whether the last write failed because the disk was full (and none succeeded since).
bool diskFull();

// What a full disk keeps from being written, kept through a quit: keepUnsaved() puts
// the latest bytes of every file that could not be written on a full disk, and not
// since, in the user's runtime folder (another file system, the user's alone), and
// restoreUnsaved() at the next start writes them where they belong. A kept file whose
// target was written after it was kept is stale and goes unused. Each answers how
// many files it kept or restored.
int keepUnsaved();
int restoreUnsaved();
// The folder keepUnsaved() writes to.
QString unsavedFolder();

// Keeps a failed save to be made again; key names it, and a newer save of the same key
// replaces the older. The save answers whether it succeeded; one that fails again is
// handed back by its owner with saveLater().
void saveLater(const QString& key, std::function<bool()> save);
// Makes every waiting save now; true when none is left waiting.
bool savePending();
// How many saves wait.
int pendingCount();

} // namespace AtomicFile
