#include "AtomicFile.h"

#include "Clock.h"
#include "Dispatch.h"
#include "Notifications.h"

#include <QDir>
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

void succeeded() {
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        s.diskFull = false;
    }
    queueRetry();
}

bool failed(const QString& path, const QString& temporary, int fd, int number, const char* step, QString* error) {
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
        return failed(target, QString(), -1, errno ? errno : EACCES, "creating its folder", error);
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
        return failed(target, QString(), -1, errno, "creating the temporary file", error);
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
            return failed(target, temporaryPath, fd, n < 0 ? errno : ENOSPC, "writing", error);
        }
        written += n;
    }
    if (::fchmod(fd, mode) != 0) {
        return failed(target, temporaryPath, fd, errno, "setting its mode", error);
    }
    if (::fsync(fd) != 0) {
        return failed(target, temporaryPath, fd, errno, "syncing", error);
    }
    if (::close(fd) != 0) {
        return failed(target, temporaryPath, -1, errno, "closing", error);
    }
    if (::rename(temporary.constData(), QFile::encodeName(target).constData()) != 0) {
        return failed(target, temporaryPath, -1, errno, "putting it in place", error);
    }
    // The new name reaches the disk with the folder; the file itself already has.
    if (const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    succeeded();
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
