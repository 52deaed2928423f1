#pragma once

#include <QString>
#include <QStringList>

// Writes a problem-report archive (zip, through libzip): everything below the log folder
// with paths relative to it, newest files first until the size limit, then each
// attachment at the archive's root under its file name (replacing an entry of that
// name). Every entry is masked on the way in (VQX3ReportMasking); binary files are left
// out. Blocking: run it off the main thread.
namespace VQX3ReportArchive {

// What mail programs take comfortably, less room for the mail itself.
inline constexpr qint64 DefaultMaximumBytes = 20 * 1024 * 1024;

struct Result {
    bool written = false;
    QString errorMessage;          // why the archive could not be written
    QStringList failedAttachments; // attachments that could not be added
    QStringList leftOut;           // log files past the size limit
};

Result write(const QString& archivePath, const QString& logFolder, const QStringList& attachments,
             qint64 maximumBytes = DefaultMaximumBytes);

} // namespace VQX3ReportArchive
