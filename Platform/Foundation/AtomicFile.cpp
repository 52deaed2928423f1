#include "AtomicFile.h"

#include "Clock.h"
#include "Dispatch.h"
#include "Notifications.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QVariantMap>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFile {
namespace {

struct State {
    std::mutex mutex;
    bool diskFull = false;
    QHash<QString, std::function<bool()>> pending;
    // The latest bytes a full disk kept from each target, until a write of it succeeds.
    QHash<QString, QByteArray> unsaved;
    std::shared_ptr<ScheduledTimer> retry;
    bool retryQueued = false;
};

State& state() {
    static State s;
    return s;
}

mode_t modeOf(QFileDevice::Permissions permissions) {
    mode_t mode = 0;
    const std::pair<QFileDevice::Permission, mode_t> bits[] = {
        {QFileDevice::ReadOwner, S_IRUSR}, {QFileDevice::WriteOwner, S_IWUSR}, {QFileDevice::ExeOwner, S_IXUSR},
        {QFileDevice::ReadGroup, S_IRGRP}, {QFileDevice::WriteGroup, S_IWGRP}, {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH}, {QFileDevice::WriteOther, S_IWOTH}, {QFileDevice::ExeOther, S_IXOTH}};
    for (const auto& [permission, bit] : bits) {
        if (permissions.testFlag(permission)) {
            mode |= bit;
        }
    }
    return mode;
}

void runPending();

// Runs the waiting saves on the main thread, once however often it is asked for.
void queueRetry() {
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        if (s.retryQueued || s.pending.isEmpty()) {
            return;
        }
        s.retryQueued = true;
    }
    dispatchMain([] { runPending(); });
}

void armRetryTimer() {
    dispatchMain([] {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        if (s.pending.isEmpty() || (s.retry && s.retry->isActive())) {
            return;
        }
        s.retry = dispatchAfter(RetrySeconds, [] { runPending(); });
    });
}

void runPending() {
    QHash<QString, std::function<bool()>> saves;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        s.retryQueued = false;
        saves = std::exchange(s.pending, {});
        if (s.retry) {
            s.retry->cancel();
            s.retry.reset();
        }
    }
    // A save that fails again hands itself back through saveLater(), which arms the timer.
    for (auto it = saves.cbegin(); it != saves.cend(); ++it) {
        it.value()();
    }
}

void succeeded(const QString& target) {
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        s.diskFull = false;
        s.unsaved.remove(target);
    }
    queueRetry();
}

bool failed(const QString& path, const QByteArray& data, const QString& temporary, int fd, int number, const char* step,
            QString* error) {
    if (fd >= 0) {
        ::close(fd);
    }
    if (!temporary.isEmpty()) {
        ::unlink(QFile::encodeName(temporary).constData());
    }
    const QString reason = QStringLiteral("Cannot write %1 (%2): %3")
                               .arg(path, QLatin1String(step), QString::fromLocal8Bit(std::strerror(number)));
    qWarning("[AtomicFile] %s", qPrintable(reason));
    if (error) {
        *error = reason;
    }
    // A full disk is the user's to mend and is told; any other failure is its caller's
    // to report.
    const bool full = number == ENOSPC || number == EDQUOT;
    bool tell = false;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        tell = full && !s.diskFull;
        s.diskFull = s.diskFull || full;
        if (full) {
            s.unsaved.insert(path, data);
        }
    }
    if (tell) {
        dispatchMain([path, full] {
            NotificationCenter::defaultCenter().post(DidFailToSaveNotification, QVariant(),
                                                     QVariantMap{{PathKey, path}, {DiskFullKey, full}});
        });
    }
    return false;
}

} // namespace

bool write(const QString& path, const QByteArray& data, QString* error,
           std::optional<QFileDevice::Permissions> permissions) {
    QFileInfo info(path);
    if (info.isSymLink()) {
        info = QFileInfo(info.symLinkTarget());
    }
    const QString target = info.absoluteFilePath();
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder)) {
        return failed(target, data, QString(), -1, errno ? errno : EACCES, "creating its folder", error);
    }
    mode_t mode = S_IRUSR | S_IWUSR;
    struct stat existing {};
    if (permissions) {
        mode = modeOf(*permissions);
    } else if (::stat(QFile::encodeName(target).constData(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        mode = existing.st_mode & 07777;
    }
    QByteArray temporary =
        QFile::encodeName(folder + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        return failed(target, data, QString(), -1, errno, "creating the temporary file", error);
    }
    // Held until the close: a later start's removeLeftovers() takes only what no live
    // write holds.
    ::flock(fd, LOCK_EX | LOCK_NB);
    const QString temporaryPath = QFile::decodeName(temporary);
    for (qsizetype written = 0; written < data.size();) {
        const ssize_t n = ::write(fd, data.constData() + written, static_cast<size_t>(data.size() - written));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return failed(target, data, temporaryPath, fd, n < 0 ? errno : ENOSPC, "writing", error);
        }
        written += n;
    }
    if (::fchmod(fd, mode) != 0) {
        return failed(target, data, temporaryPath, fd, errno, "setting its mode", error);
    }
    if (::fsync(fd) != 0) {
        return failed(target, data, temporaryPath, fd, errno, "syncing", error);
    }
    if (::close(fd) != 0) {
        return failed(target, data, temporaryPath, -1, errno, "closing", error);
    }
    if (::rename(temporary.constData(), QFile::encodeName(target).constData()) != 0) {
        return failed(target, data, temporaryPath, -1, errno, "putting it in place", error);
    }
    // The new name reaches the disk with the folder; the file itself already has.
    if (const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    succeeded(target);
    return true;
}

int removeLeftovers(const QString& path) {
    QFileInfo info(path);
    if (info.isSymLink()) {
        info = QFileInfo(info.symLinkTarget());
    }
    const QString prefix = QStringLiteral(".") + info.fileName() + QStringLiteral(".");
    int removed = 0;
    const QDir folder = info.absoluteDir();
    for (const QString& name : folder.entryList({prefix + QStringLiteral("??????")}, QDir::Files | QDir::Hidden)) {
        const QByteArray leftover = QFile::encodeName(folder.filePath(name));
        const int fd = ::open(leftover.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            continue;
        }
        struct stat status {};
        const bool own = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid();
        if (own && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(leftover.constData()) == 0) {
            ++removed;
        }
        ::close(fd);
    }
    if (removed > 0) {
        qInfo("[AtomicFile] Removed %d temporary files an interrupted save of %s left", removed,
              qPrintable(info.absoluteFilePath()));
    }
    return removed;
}

QString unsavedFolder() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString name = QCoreApplication::applicationName();
    return runtime.isEmpty() ? QString()
                             : QDir(runtime).filePath((name.isEmpty() ? QStringLiteral("lorimel") : name) +
                                                      QStringLiteral("-unsaved"));
}

int keepUnsaved() {
    QHash<QString, QByteArray> unsaved;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        unsaved = s.unsaved;
    }
    const QString folder = unsavedFolder();
    if (unsaved.isEmpty() || folder.isEmpty()) {
        return 0;
    }
    if (!QDir().mkpath(folder) || ::chmod(QFile::encodeName(folder).constData(), S_IRWXU) != 0) {
        qWarning("[AtomicFile] %lld files cannot be kept for the next start: %s cannot be made",
                 static_cast<long long>(unsaved.size()), qPrintable(folder));
        return 0;
    }
    int kept = 0;
    for (auto it = unsaved.cbegin(); it != unsaved.cend(); ++it) {
        const QString name =
            QString::fromLatin1(QCryptographicHash::hash(it.key().toUtf8(), QCryptographicHash::Sha1).toHex());
        const QJsonObject record{{QStringLiteral("path"), it.key()},
                                 {QStringLiteral("keptAt"), QDateTime::currentMSecsSinceEpoch()},
                                 {QStringLiteral("data"), QString::fromLatin1(it.value().toBase64())}};
        if (write(QDir(folder).filePath(name + QStringLiteral(".json")), QJsonDocument(record).toJson(), nullptr,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            ++kept;
            qInfo("[AtomicFile] %s could not be written on the full disk; it is kept for the next start",
                  qPrintable(it.key()));
        } else {
            qWarning("[AtomicFile] %s could not be written on the full disk, nor kept for the next start",
                     qPrintable(it.key()));
        }
    }
    return kept;
}

int restoreUnsaved() {
    const QString folder = unsavedFolder();
    if (folder.isEmpty()) {
        return 0;
    }
    int restored = 0;
    const QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("*.json")}, QDir::Files)) {
        QFile file(info.absoluteFilePath());
        const QJsonObject record =
            file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
        file.close();
        const QString target = record.value(QStringLiteral("path")).toString();
        const qint64 keptAt = qint64(record.value(QStringLiteral("keptAt")).toDouble());
        if (target.isEmpty() || !QFileInfo(target).isAbsolute()) {
            QFile::remove(info.absoluteFilePath());
            continue;
        }
        // Written since (another start that had room): the kept bytes are older.
        const QFileInfo current(target);
        if (current.exists() && current.lastModified().toMSecsSinceEpoch() > keptAt) {
            qInfo("[AtomicFile] %s was written after it was kept: the kept copy goes", qPrintable(target));
            QFile::remove(info.absoluteFilePath());
            continue;
        }
        const QByteArray data = QByteArray::fromBase64(record.value(QStringLiteral("data")).toString().toLatin1());
        if (write(target, data)) {
            ++restored;
            qInfo("[AtomicFile] %s, which the full disk kept from being written, is written now", qPrintable(target));
            QFile::remove(info.absoluteFilePath());
        } else {
            // Still no room: kept for a later start.
            qWarning("[AtomicFile] %s still cannot be written; it stays kept", qPrintable(target));
        }
    }
    return restored;
}

bool diskFull() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.diskFull;
}

void saveLater(const QString& key, std::function<bool()> save) {
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        s.pending.insert(key, std::move(save));
    }
    armRetryTimer();
}

bool savePending() {
    runPending();
    return pendingCount() == 0;
}

int pendingCount() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return static_cast<int>(s.pending.size());
}

} // namespace AtomicFile
