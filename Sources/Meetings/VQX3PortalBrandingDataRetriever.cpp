/*
 * Fetches a zip archive, unpacks its top-level files into a work folder and answers with a map
 * from file name to content. A request starts the download, moves the unpacking to a background
 * queue and brings the result back to the main thread, while an optional timer competes with it.
 * Both routes end in one shared finish step that lets the first outcome through and drops later
 * ones. The unpacking judges the whole entry list before it touches the disk, and the map is read
 * back from the unpacked folder, not from the archive. Work files are deleted before the caller is
 * answered.
 */
#include "VQX3PortalBrandingDataRetriever.h"

#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLErrorUtilities.h"
#include "Platform/VornuKexcore/Portal/KXDownloadService.h"
#include "Sources/Core/VQX3Zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QUuid>

#include <filesystem>
#include <system_error>

#include <sys/stat.h>

namespace {

// Closes the archive on every way out.
struct BrandingArchive {
    zip_t* archive = nullptr;
    ~BrandingArchive() {
        if (archive) {
            // Discarding closes the archive without writing anything back, which suits one opened
            // read-only.
            VQX3Zip::loaded().discard(archive);
        }
    }
};

// Zip tools on Unix keep the file mode in the upper 16 bits of the external attributes. For
// 0xA1FF0000 the shift gives 0xA1FF, octal 120777, whose type bits mark a symbolic link. The
// system check comes first because the same bits mean something else for entries made elsewhere;
// those, and entries whose attributes cannot be read, count as no link.
bool brandingIsLink(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (VQX3Zip::loaded().file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) {
        return false;
    }
    return system == ZIP_OPSYS_UNIX && S_ISLNK(mode_t(attributes >> 16));
}

} // namespace

std::optional<QString> VQX3PortalBrandingDataRetriever::refusalForEntryName(const QString& name) {
    if (name.isEmpty()) {
        return QStringLiteral("an entry without a name");
    }
    // The colon test catches drive letters: "C:logo.png" has no leading slash and yet names a
    // place outside the folder on Windows.
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')) ||
        (name.size() > 1 && name.at(1) == QLatin1Char(':'))) {
        return QStringLiteral("an absolute path");
    }
    // Backslashes have to be ruled out before the split below, which cuts at "/" only and would
    // see "..\x" as one harmless piece.
    if (name.contains(QLatin1Char('\\')) || name.contains(QChar(0))) {
        return QStringLiteral("a path with a backslash or a null character");
    }
    // Whole pieces are compared, so "a/../b" is refused while "logo..png" passes.
    for (const QString& piece : name.split(QLatin1Char('/'))) {
        if (piece == QLatin1String("..")) {
            return QStringLiteral("a path leaving the folder");
        }
    }
    return std::nullopt;
}

namespace {

// The index opens the entry in the archive, and the name becomes the file name in the folder.
struct BrandingEntry {
    zip_uint64_t index;
    QString name;
};
using BrandingLimits = VQX3PortalBrandingDataRetriever::Limits;

// Judges every entry before anything is written: a refused name, a link, an entry or a
// whole too large refuse the archive (the answer says why). The top-level files go to
// `files`.
std::optional<QString> judgeBrandingEntries(zip_t* archive, zip_int64_t count, const BrandingLimits& limits,
                                            QList<BrandingEntry>& files) {
    // The sum covers each entry, including those in sub-folders that are not unpacked later.
    qint64 total = 0;
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t stat;
        VQX3Zip::loaded().stat_init(&stat);
        // A successful stat fills only the fields flagged in the valid mask, so the name must be
        // checked there before it is read.
        if (VQX3Zip::loaded().stat_index(archive, zip_uint64_t(index), 0, &stat) != 0 ||
            !(stat.valid & ZIP_STAT_NAME)) {
            return QStringLiteral("an unreadable entry");
        }
        const QString name = QString::fromUtf8(stat.name);
        if (const auto refusal = VQX3PortalBrandingDataRetriever::refusalForEntryName(name)) {
            return QStringLiteral("'%1' is %2").arg(name, *refusal);
        }
        if (brandingIsLink(archive, zip_uint64_t(index))) {
            return QStringLiteral("'%1' is a link").arg(name);
        }
        // An entry that declares no size counts as 0 here; the byte count kept while unpacking
        // still holds it to the entry limit.
        const qint64 size = (stat.valid & ZIP_STAT_SIZE) ? qint64(stat.size) : 0;
        if (size > limits.maximumEntrySize) {
            return QStringLiteral("'%1' unpacks to more than %2 bytes").arg(name).arg(limits.maximumEntrySize);
        }
        // With the default limits four entries of 4 MiB add up to exactly 16 MiB and pass; one
        // more byte in a fifth entry refuses the archive.
        total += size;
        if (total > limits.maximumTotalSize) {
            return QStringLiteral("the archive unpacks to more than %1 bytes").arg(limits.maximumTotalSize);
        }
        // Folder entries such as "images/" and files below them such as "images/a.png" are judged
        // like the rest but not collected.
        if (!name.endsWith(QLatin1Char('/')) && !name.contains(QLatin1Char('/'))) {
            files.append({zip_uint64_t(index), name});
        }
    }
    return std::nullopt;
}

// Unpacks one entry into the folder; the answer says what failed.
std::optional<QString> unpackBrandingEntry(zip_t* archive, const BrandingEntry& entry, const QString& folder,
                                           const BrandingLimits& limits) {
    zip_file_t* file = VQX3Zip::loaded().fopen_index(archive, entry.index, 0);
    if (!file) {
        return QStringLiteral("'%1' cannot be read").arg(entry.name);
    }
    QByteArray bytes;
    char buffer[16384];
    zip_int64_t read = 0;
    bool tooLarge = false;
    // A read gives the number of bytes, 0 at the end and a negative number on an error, so the
    // last value tells a complete entry from a damaged one. The limit is checked after each block,
    // so memory exceeds it by one 16384-byte block at most.
    while ((read = VQX3Zip::loaded().fread(file, buffer, sizeof buffer)) > 0) {
        bytes.append(buffer, qsizetype(read));
        // The sizes an archive declares are not trusted on their own.
        if (bytes.size() > limits.maximumEntrySize) {
            tooLarge = true;
            break;
        }
    }
    // Closed here, ahead of the checks, so that each return below leaves no open entry behind.
    VQX3Zip::loaded().fclose(file);
    if (tooLarge) {
        return QStringLiteral("'%1' unpacks to more than %2 bytes").arg(entry.name).arg(limits.maximumEntrySize);
    }
    if (read < 0) {
        return QStringLiteral("'%1' is damaged").arg(entry.name);
    }
    // The name holds no slash, since only such entries were collected, so the file lands directly
    // in the folder.
    if (!AtomicFile::write(QDir(folder).filePath(entry.name), bytes)) {
        return QStringLiteral("'%1' cannot be written").arg(entry.name);
    }
    return std::nullopt;
}

} // namespace

std::optional<QVariantMap> VQX3PortalBrandingDataRetriever::brandingFolderData(const QString& folder,
                                                                               std::optional<Error>* listingError) {
    // The folder's own entries, as a listing gives them; folders among them are skipped.
    std::error_code code;
    // If the folder cannot be opened, the iterator equals the end and the code is set, so the loop
    // is skipped and the error is reported after it.
    std::filesystem::directory_iterator entries(std::filesystem::path(QFile::encodeName(folder).toStdString()), code);
    QVariantMap data;
    for (; !code && entries != std::filesystem::directory_iterator(); entries.increment(code)) {
        const QFileInfo info(QFile::decodeName(entries->path().c_str()));
        if (!info.isFile()) {
            continue;
        }
        // The comparison ignores case, but the key keeps the spelling of the file on disk, so a
        // caller looking up the logo must allow for that. A logo that does not decode as an image
        // is left out altogether instead of being stored as bytes.
        if (info.fileName().compare(LogoFileName, Qt::CaseInsensitive) == 0) {
            const QImage image(info.filePath());
            if (!image.isNull()) {
                data.insert(info.fileName(), image);
            }
            continue;
        }
        QFile file(info.filePath());
        // A file that cannot be opened is missing from the map without failing the whole read.
        if (file.open(QIODevice::ReadOnly)) {
            data.insert(info.fileName(), file.readAll());
        }
    }
    // Covers a failure to open the folder and one while stepping through it; in the second case
    // the entries gathered so far are dropped. An empty folder is no error and gives an empty map.
    if (code) {
        if (listingError) {
            *listingError =
                VQXLErrorUtilities::errorWithErrno(code.value(), QString::fromLocal8Bit(code.message().c_str()));
        }
        return std::nullopt;
    }
    return data;
}

// Keeps file contents out of the log: a 120 by 40 logo becomes "image 120x40" and a 2048-byte file
// "2048 bytes".
QVariantMap VQX3PortalBrandingDataRetriever::brandingDataSummary(const QVariantMap& data) {
    QVariantMap summary;
    for (auto entry = data.cbegin(); entry != data.cend(); ++entry) {
        if (entry->typeId() == QMetaType::QImage) {
            const QSize size = entry->value<QImage>().size();
            summary.insert(entry.key(), QStringLiteral("image %1x%2").arg(size.width()).arg(size.height()));
        } else {
            summary.insert(entry.key(), QStringLiteral("%1 bytes").arg(entry->toByteArray().size()));
        }
    }
    return summary;
}

std::optional<QVariantMap> VQX3PortalBrandingDataRetriever::unpackArchive(const QString& archivePath,
                                                                          const QString& folder, const Limits& limits,
                                                                          QString* failure,
                                                                          std::optional<Error>* listingError) {
    const auto fail = [failure](const QString& text) -> std::optional<QVariantMap> {
        if (failure) {
            *failure = text;
        }
        return std::nullopt;
    };
    QString unloaded;
    // Must come before the first use of the loaded functions, on which the rest of the method
    // depends.
    if (!VQX3Zip::functions(&unloaded)) {
        return fail(unloaded);
    }
    int code = 0;
    // The consistency flag makes the open itself fail on an archive whose structure does not add
    // up.
    BrandingArchive archive{
        VQX3Zip::loaded().open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code)};
    if (!archive.archive) {
        zip_error_t error;
        VQX3Zip::loaded().error_init_with_code(&error, code);
        // The text belongs to the error object, so it is copied into a string before that object
        // is released.
        const QString text = QString::fromUtf8(VQX3Zip::loaded().error_strerror(&error));
        VQX3Zip::loaded().error_fini(&error);
        return fail(text);
    }
    const zip_int64_t count = VQX3Zip::loaded().get_num_entries(archive.archive, 0);
    // A count equal to the limit passes: with the default of 64, 65 entries are refused.
    if (count < 0 || count > limits.maximumEntries) {
        return fail(QStringLiteral("%1 entries, more than the %2 allowed").arg(count).arg(limits.maximumEntries));
    }
    QList<BrandingEntry> files;
    // Runs over the full list before the folder is made, so a refused archive leaves nothing on
    // disk.
    if (const auto refusal = judgeBrandingEntries(archive.archive, count, limits, files)) {
        return fail(*refusal);
    }
    if (!QDir().mkpath(folder) ||
        !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        return fail(QStringLiteral("the folder %1 cannot be made").arg(folder));
    }
    // The first failure ends the unpacking and leaves the files already written in place; removing
    // the folder is up to the caller.
    for (const BrandingEntry& entry : files) {
        if (const auto failed = unpackBrandingEntry(archive.archive, entry, folder, limits)) {
            return fail(*failed);
        }
    }
    std::optional<Error> listing;
    // Reads whatever the folder holds, so the caller should pass a fresh one, or older files would
    // turn up in the result.
    auto data = brandingFolderData(folder, &listing);
    if (!data) {
        if (listingError) {
            *listingError = listing;
        }
        return fail(QStringLiteral("the folder %1 cannot be listed").arg(folder));
    }
    return data;
}

VQX3PortalBrandingDataRetriever::Download
VQX3PortalBrandingDataRetriever::downloadWithService(const std::shared_ptr<KXDownloadService>& downloadService,
                                                     AuthenticationHandler authenticationHandler) {
    return [downloadService, authenticationHandler](
               const QUrl& url, const QString& folder,
               std::function<void(const QString&, const std::optional<Error>&)> completion) -> std::function<void()> {
        // Each download gets a provider of its own, so cancelling one does not answer the
        // challenges of another.
        auto provider = std::make_shared<VQX3PortalBrandingDataRetrieverCredentialProvider>(authenticationHandler);
        auto configuration = std::make_shared<KXDownloadServiceConfiguration>(provider);
        const auto handle = downloadService->downloadFileFromUrlWithConfiguration(
            configuration, url, folder, [completion, provider](const QString& path, const std::optional<Error>& error) {
                // The provider lives as long as the download.
                completion(path, error);
            });
        // The transfer is cancelled first, then the provider, which answers a waiting challenge
        // with no credential.
        return [handle, provider] {
            if (handle) {
                handle->cancel();
            }
            provider->cancel();
        };
    };
}

void VQX3PortalBrandingDataRetriever::retrieveBrandingDataFromURL(
    const QUrl& url, double timeout, const std::shared_ptr<KXDownloadService>& downloadService,
    AuthenticationHandler authenticationHandler, Completion completion) {
    if (!downloadService) {
        // An empty download makes the other overload report an invalid argument, so a missing
        // service follows the same path as other bad input.
        retrieveBrandingDataFromURL(url, timeout, Download(), std::move(completion));
        return;
    }
    retrieveBrandingDataFromURL(url, timeout, downloadWithService(downloadService, std::move(authenticationHandler)),
                                std::move(completion));
}

void VQX3PortalBrandingDataRetriever::retrieveBrandingDataFromURL(const QUrl& url, double timeout, Download download,
                                                                  Completion completion) {
    // Shared by the finish step, the download's callback and the timer. The finished flag has no
    // lock, which is why the unpacking result is dispatched to the main thread before it reaches
    // the finish step.
    struct State {
        bool finished = false;
        std::function<void()> cancel;
        std::shared_ptr<ScheduledTimer> timer;
    };
    auto state = std::make_shared<State>();
    const auto finish = [state, url, completion](const std::optional<QVariantMap>& data,
                                                 const std::optional<Error>& error) {
        if (state->finished) {
            return;
        }
        state->finished = true;
        // There is no timer when the time-out is 0 or less, or when the request ends before one is
        // scheduled.
        if (state->timer) {
            state->timer->cancel();
        }
        if (error) {
            VQX3Log::error("[%@] Failed to retrieve branding data from URL: %@ error: %@", ClassName, url.toString(),
                           error->description());
        } else {
            VQX3Log::debug("[%@] Branding data has been successfully retrieved from URL: %@ data: %@", ClassName,
                           url.toString(), brandingDataSummary(data.value_or(QVariantMap())));
        }
        if (completion) {
            completion(data, error);
        }
    };
    // A missing completion is refused as well; the finish step then only logs the error.
    if (url.isEmpty() || !download || !completion) {
        finish(std::nullopt, VQXLErrorUtilities::errorWithErrno(InvalidArgumentErrno));
        return;
    }
    // The random part keeps requests running at the same time out of each other's folders.
    const QString folder =
        QDir::temp().filePath(QStringLiteral("lorimel-branding-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    VQX3Log::info("[%@] Retrieving branding from URL: %@ with timeout: %f", ClassName, url.toString(), timeout);
    state->cancel = download(url, folder, [finish, folder](const QString& path, const std::optional<Error>& error) {
        if (error) {
            QDir(folder).removeRecursively();
            finish(std::nullopt, error);
            return;
        }
        dispatchGlobal([finish, folder, path] {
            QString failure;
            std::optional<Error> listingError;
            // The content folder sits beside the downloaded file: "x.zip" unpacks into
            // "x.zip-content". The map already holds the contents in memory, so the files can go
            // before the caller sees it.
            const auto data = unpackArchive(path, path + QStringLiteral("-content"), Limits{}, &failure, &listingError);
            // Nothing of the archive stays behind.
            QDir(folder).removeRecursively();
            // These two matter when the downloaded path lies outside the work folder; otherwise
            // the removal above has already taken them.
            QDir(path + QStringLiteral("-content")).removeRecursively();
            QFile::remove(path);
            dispatchMain([finish, data, failure, listingError] {
                // A listing error keeps its own number; other failures become the bad-archive
                // number with the text of what went wrong.
                if (!data) {
                    finish(std::nullopt,
                           listingError ? *listingError : VQXLErrorUtilities::errorWithErrno(BadArchiveErrno, failure));
                } else {
                    finish(data, std::nullopt);
                }
            });
        });
    });
    if (timeout > 0) {
        std::weak_ptr<State> weak = state;
        state->timer = Clock::current().schedule(timeout, false, [weak, finish] {
            auto current = weak.lock();
            if (!current) {
                return;
            }
            // Finishing comes before cancelling, so an error that the cancelled download reports
            // is ignored and the caller gets the time-out.
            finish(std::nullopt, VQXLErrorUtilities::errorWithErrno(TimedOutErrno));
            if (current->cancel) {
                current->cancel();
            }
        });
    }
}
