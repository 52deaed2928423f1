/*
 * Packs a log folder and chosen attachments into one zip, masking each file's bytes in memory
 * before they become an entry. The write function opens the archive, adds log files newest first
 * within the byte budget, then adds the attachments, and closes. Each entry passes through
 * readMaskedReportFile and then addReportEntry. A log entry that cannot be added abandons the
 * archive, while a failing attachment is only recorded in the result.
 */
#include "VQX3ReportArchive.h"

#include "Sources/Core/VQX3ReportMasking.h"
#include "Sources/Core/VQX3Zip.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

std::optional<QByteArray> readMaskedReportFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
    return VQX3ReportMasking::maskedFileContents(QFileInfo(path).fileName(), file.readAll());
}

// Adds the bytes as an entry; libzip owns the copy from here on.
bool addReportEntry(zip_t* archive, const QString& name, const QByteArray& bytes, QString* error) {
    // At least one byte is requested, so an empty file still gets a real pointer and null can only
    // mean that memory ran out.
    void* copy = std::malloc(std::max<qsizetype>(bytes.size(), 1));
    if (!copy) {
        *error = QStringLiteral("out of memory");
        return false;
    }
    std::memcpy(copy, bytes.constData(), static_cast<size_t>(bytes.size()));
    zip_source_t* source = VQX3Zip::loaded().source_buffer(archive, copy, static_cast<zip_uint64_t>(bytes.size()), 1);
    if (!source) {
        // The last argument of 1 above makes libzip free the buffer, but only once a source
        // exists; until then the copy is still ours.
        std::free(copy);
        *error = QString::fromUtf8(VQX3Zip::loaded().strerror(archive));
        return false;
    }
    if (VQX3Zip::loaded().file_add(archive, name.toUtf8().constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) <
        0) {
        // A successful file_add takes over the source. After a failure it is still ours, and
        // freeing it frees the copied bytes with it.
        VQX3Zip::loaded().source_free(source);
        *error = QString::fromUtf8(VQX3Zip::loaded().strerror(archive));
        return false;
    }
    return true;
}

} // namespace

namespace VQX3ReportArchive {

Result write(const QString& archivePath, const QString& logFolder, const QStringList& attachments,
             qint64 maximumBytes) {
    Result result;
    if (!VQX3Zip::functions(&result.errorMessage)) {
        return result;
    }
    int code = 0;
    zip_t* archive =
        VQX3Zip::loaded().open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        // No archive handle exists to ask for a message, so the code is turned into text through a
        // temporary error object, released once the text is copied.
        zip_error_t error;
        VQX3Zip::loaded().error_init_with_code(&error, code);
        result.errorMessage = QString::fromUtf8(VQX3Zip::loaded().error_strerror(&error));
        VQX3Zip::loaded().error_fini(&error);
        return result;
    }

    QFileInfoList files;
    QDirIterator iterator(logFolder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (iterator.hasNext()) {
        iterator.next();
        files << iterator.fileInfo();
    }
    std::sort(files.begin(), files.end(),
              [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() > b.lastModified(); });
    const QDir base(logFolder);
    qint64 total = 0;
    for (const QFileInfo& file : files) {
        // A file that does not fit is passed over, and smaller, older ones may still go in: with a
        // limit of 100 and 70 used, a file of 40 is left out but a following one of 25 is added.
        if (total + file.size() > maximumBytes) {
            result.leftOut << base.relativeFilePath(file.absoluteFilePath());
            continue;
        }
        QString error;
        const auto bytes = readMaskedReportFile(file.absoluteFilePath(), &error);
        if (!bytes) {
            continue;
        }
        if (!addReportEntry(archive, base.relativeFilePath(file.absoluteFilePath()), *bytes, &error)) {
            result.errorMessage = error;
            VQX3Zip::loaded().discard(archive);
            return result;
        }
        total += bytes->size();
    }
    for (const QString& attachment : attachments) {
        QString error;
        const auto bytes = readMaskedReportFile(attachment, &error);
        // Attachments do not count towards maximumBytes. An unreadable or binary one is reported
        // here too, and the others still go in.
        if (!bytes || !addReportEntry(archive, QFileInfo(attachment).fileName(), *bytes, &error)) {
            result.failedAttachments << attachment;
        }
    }
    if (VQX3Zip::loaded().close(archive) < 0) {
        result.errorMessage = QString::fromUtf8(VQX3Zip::loaded().strerror(archive));
        // A failed close leaves the handle open, so it must be discarded to release it and the
        // entries' buffers.
        VQX3Zip::loaded().discard(archive);
        return result;
    }
    result.written = true;
    return result;
}

} // namespace VQX3ReportArchive
