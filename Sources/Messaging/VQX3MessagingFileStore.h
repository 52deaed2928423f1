#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Where attachments and thumbnails of messages are kept on this machine: one private
// folder (readable by the user only) for the life of the process. Files get unique
// names of their own; a name that a sender chose is only ever the tail of that name,
// reduced to a plain file name. Nothing here is made executable or opened.
class VQX3MessagingFileStore {
public:
    // The private folder, made on first use; empty when it cannot be made.
    static QString temporaryFolderPath();
    // A plain file name from a name given from outside: no folders, no "..", no
    // control characters, not hidden, at most 120 characters; "attachment" for nothing.
    static QString safeFileName(const QString& name);
    // A new, empty file in the private folder whose name ends with the safe form of the
    // name; made exclusively with owner-only permissions. Empty on failure.
    static QString createUniqueFile(const QString& name);
    // A new, empty file in the private folder for a download of the named file: the
    // safe form of the name itself, or, where something of that name is there already,
    // the base name, a dot, six generated characters, a dot and the extension. Made
    // exclusively with owner-only permissions, so nothing there is overwritten. Empty
    // on failure.
    static QString createDownloadFile(const QString& name);
    // Writes the bytes into a new unique file; its path, or empty on failure.
    static QString writeFile(const QString& name, const QByteArray& data);
    // The path of a new file for the thumbnail of the given file.
    static QString thumbnailPathForFile(const QString& filePath);

    // Files that are never attached: the known executable extensions (lower-cased),
    // those this desktop runs, and any file with an execute permission.
    static const QStringList& executableFileExtensions();
    static bool isExecutable(const QString& path);
};
