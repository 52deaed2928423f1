/*
 * Brings the program's own folders and files to private modes and works out which paths those are.
 * The start-up path gathers the application's folders and files, then walks each folder through
 * open descriptors, adding up the modes that changed. An entry that can't be read or changed is
 * passed over, so one failure doesn't stop the rest.
 */
#include "FilePermissions.h"

#include "Bundle.h"

#include <QDir>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

namespace {

constexpr mode_t PrivateFolderMode = 0700;
constexpr mode_t PrivateFileMode = 0600;

// Sets `mode` on the entry `name` of the folder open as `folder` when it differs, never
// through a link. Answers whether the mode changed.
bool setModeAt(int folder, const char* name, const struct stat& info, mode_t mode) {
    // The mask drops the file type and keeps the set-id and sticky bits: 0100644 becomes 0644,
    // which differs from 0600 and is changed.
    if ((info.st_mode & 07777) == mode) {
        return false;
    }
    return ::fchmodat(folder, name, mode, 0) == 0;
}

// Walks the folder open as `fd` (closed here): its files to 0600, its folders to 0700.
int tightenOpenFolder(int fd) {
    // On success the stream owns the descriptor and closedir ends it; only on failure must it be
    // closed by hand.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return 0;
    }
    int changed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
            continue;
        }
        struct stat info {};
        // Describes a link itself rather than its target, so a link is neither a regular file nor
        // a folder below and is skipped.
        if (::fstatat(::dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        if (S_ISREG(info.st_mode)) {
            changed += setModeAt(::dirfd(dir), name, info, PrivateFileMode) ? 1 : 0;
        } else if (S_ISDIR(info.st_mode)) {
            // The mode is set before the folder is opened, so one that lacked the owner's read
            // permission can still be entered.
            changed += setModeAt(::dirfd(dir), name, info, PrivateFolderMode) ? 1 : 0;
            const int child = ::openat(::dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0) {
                // The child call closes its own descriptor, while this folder's stays open: a walk
                // holds one descriptor for each level of depth.
                changed += tightenOpenFolder(child);
            }
        }
    }
    ::closedir(dir);
    return changed;
}

} // namespace

namespace FilePermissions {

// Clears the group and other bits of modes asked for at creation: 0666 gives 0600, and 0777 gives
// 0700.
void restrictNewFiles() { ::umask(077); }

int tighten(const QStringList& folders, const QStringList& files) {
    int changed = 0;
    for (const QString& folder : folders) {
        if (folder.isEmpty()) {
            continue;
        }
        const QByteArray path = QFile::encodeName(folder);
        // O_NOFOLLOW: a folder that is a link to somewhere else is left as it is.
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat info {};
        if (::fstat(fd, &info) == 0 && (info.st_mode & 07777) != PrivateFolderMode &&
            ::fchmod(fd, PrivateFolderMode) == 0) {
            ++changed;
        }
        // The walk takes over the descriptor, so it must not be used or closed after this.
        changed += tightenOpenFolder(fd);
    }
    for (const QString& file : files) {
        if (file.isEmpty()) {
            continue;
        }
        const QByteArray path = QFile::encodeName(file);
        struct stat info {};
        if (::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) &&
            setModeAt(AT_FDCWD, path.constData(), info, PrivateFileMode)) {
            ++changed;
        }
    }
    return changed;
}

QStringList applicationFolders() {
    QStringList folders;
    for (const auto location :
         {QStandardPaths::AppDataLocation, QStandardPaths::AppConfigLocation, QStandardPaths::CacheLocation}) {
        folders << QStandardPaths::writableLocation(location);
    }
    const QString identifier = Bundle::mainBundle().bundleIdentifier();
    const QString dataRoot = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!identifier.isEmpty() && !dataRoot.isEmpty()) {
        folders << QDir(dataRoot).filePath(identifier);
    }
    // Without an application name the locations are the shared roots themselves.
    const QStringList roots{dataRoot, QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                            QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation), QDir::homePath()};
    QStringList own;
    for (const QString& folder : std::as_const(folders)) {
        // The path is cleaned before the comparison, so that a trailing slash can't hide a shared
        // root. Locations that coincide are listed once.
        if (!folder.isEmpty() && !roots.contains(QDir::cleanPath(folder)) && !own.contains(folder)) {
            own << folder;
        }
    }
    return own;
}

QStringList applicationFiles() {
    const QString identifier = Bundle::mainBundle().bundleIdentifier();
    const QString configRoot = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (identifier.isEmpty() || configRoot.isEmpty()) {
        return {};
    }
    // The file need not exist: tighten skips a path that lstat can't find.
    return {QDir(configRoot).filePath(identifier + QStringLiteral(".plist"))};
}

int tightenApplicationStorage(const QStringList& extraFiles) {
    return tighten(applicationFolders(), applicationFiles() + extraFiles);
}

} // namespace FilePermissions
