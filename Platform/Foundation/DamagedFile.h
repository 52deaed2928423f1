#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>
#include <vector>

// Stored property-list dictionaries (the user defaults, the local preferences) that
// could not be read whole. The damaged file is moved aside under a dated name beside
// it ("<name>.damaged-<yyyyMMddTHHmmss>.<extension>"), what still reads is kept, and
// the report waits until someone takes it to tell the user, once.
namespace DamagedFile {

// Posted on the main thread after a report was added to those waiting.
inline const QString DidKeepDamagedFileNotification = QStringLiteral("LorimelDidKeepDamagedFileNotification");

enum class Kind : int {
    Damaged = 0,       // read in part (or not at all) and moved aside
    Unreadable = 1,    // there, but this user may not read it (another user's): left in place, not written
    SignInDetails = 2, // the saved sign-in details (not a dictionary), moved aside
};

struct Report {
    QString path;
    QString damagedCopyPath; // empty when the file could not be moved aside
    qsizetype recoveredKeyCount = 0;
    QString reason;
    Kind kind = Kind::Damaged;
};

struct DictionaryLoad {
    QVariantMap values;
    std::optional<Report> damage;
    // False when the path holds something that could not be read and is still there:
    // nothing may be written over it, the values stay in memory.
    bool mayWrite = true;
};

// Reads the dictionary at path. A missing file gives an empty dictionary; a damaged
// one (or a folder in its place) is moved aside and its report is waiting.
DictionaryLoad loadDictionary(const QString& path);

// Adds a report of a stored file that is not a dictionary (the saved sign-in details);
// copyPathFor() names where such a file is moved aside.
void report(const Report& report);
QString copyPathFor(const QString& path);

// The reports not yet taken, oldest first; each is handed out once. A file that stayed
// in place is reported once however often it is read again.
std::vector<Report> takeReports();

} // namespace DamagedFile
