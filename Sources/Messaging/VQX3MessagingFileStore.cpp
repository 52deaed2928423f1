#include "VQX3MessagingFileStore.h"

#include "Sources/Support/VQX3NSString.h"

#include "Platform/KXU/VQX3Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>

namespace {
const QString kClassName = QStringLiteral("VQX3MessagingFileStore");
constexpr int kMaxNameLength = 120;

QTemporaryDir* privateFolder() {
    static std::unique_ptr<QTemporaryDir> folder;
    if (!folder || !folder->isValid() || !QFileInfo::exists(folder->path())) {
        QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (base.isEmpty() || !QFileInfo(base).isDir()) {
            base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        }
        QDir().mkpath(base);
        folder = std::make_unique<QTemporaryDir>(base + QStringLiteral("/lorimel-messaging-XXXXXX"));
        if (!folder->isValid()) {
            VQX3Log::error(QStringLiteral("[%@] Cannot make the private attachment folder"), kClassName);
            return nullptr;
        }
        // QTemporaryDir makes it owner-only; say so explicitly all the same.
        QFile::setPermissions(folder->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return folder.get();
}
} // namespace

QString VQX3MessagingFileStore::temporaryFolderPath() {
    auto* folder = privateFolder();
    return folder ? folder->path() + QLatin1Char('/') : QString();
}

QString VQX3MessagingFileStore::safeFileName(const QString& name) {
    QString result = name;
    // Only the last component of any path, with either separator.
    const qsizetype cut = std::max(result.lastIndexOf(QLatin1Char('/')), result.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0) {
        result = result.mid(cut + 1);
    }
    result.removeIf([](QChar c) { return c.category() == QChar::Other_Control || c == QChar::Null; });
    result.replace(QStringLiteral(".."), QStringLiteral("_"));
    while (result.startsWith(QLatin1Char('.')) || result.startsWith(QLatin1Char(' '))) {
        result.remove(0, 1);
    }
    if (result.size() > kMaxNameLength) {
        result = result.right(kMaxNameLength);
    }
    return result.trimmed().isEmpty() ? QStringLiteral("attachment") : result;
}

QString VQX3MessagingFileStore::createUniqueFile(const QString& name) {
    const QString folder = temporaryFolderPath();
    if (folder.isEmpty()) {
        return {};
    }
    const QString safe = safeFileName(name);
    for (int attempt = 0; attempt < 5; ++attempt) {
        const QString path = folder + QUuid::createUuid().toString(QUuid::Id128).left(12) + QLatin1Char('-') + safe;
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            return path;
        }
    }
    VQX3Log::error(QStringLiteral("[%@] Cannot make a file in the private attachment folder"), kClassName);
    return {};
}

QString VQX3MessagingFileStore::createDownloadFile(const QString& name) {
    const QString folder = temporaryFolderPath();
    if (folder.isEmpty()) {
        return {};
    }
    const QString safe = safeFileName(name);
    const qsizetype dot = safe.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? safe.left(dot) : safe;
    const QString extension = dot > 0 ? safe.mid(dot + 1) : QString();
    for (int attempt = 0; attempt < 6; ++attempt) {
        const QString path = attempt == 0 && !QFileInfo::exists(folder + safe)
                                 ? folder + safe
                                 : folder + VQX3NSString::generateUniqueFileName(base, extension);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            return path;
        }
    }
    VQX3Log::error(QStringLiteral("[%@] Cannot make a file in the private attachment folder"), kClassName);
    return {};
}

QString VQX3MessagingFileStore::writeFile(const QString& name, const QByteArray& data) {
    const QString path = createUniqueFile(name);
    if (path.isEmpty()) {
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size()) {
        file.remove();
        return {};
    }
    return path;
}

QString VQX3MessagingFileStore::thumbnailPathForFile(const QString& filePath) {
    return createUniqueFile(QStringLiteral("%1thumbnail.png").arg(QFileInfo(filePath).fileName()));
}

const QStringList& VQX3MessagingFileStore::executableFileExtensions() {
    static const QStringList extensions = {
        // Programs and scripts of other systems.
        "app", "exe", "ade", "adp", "asp", "bas", "bat", "cer", "chm", "cmd", "com", "cpl", "crt", "csh", "fxp", "grp",
        "hlp", "hta", "inf", "ins", "isp", "its", "js", "jse", "ksh", "lnk", "mad", "maf", "mag", "mam", "maq", "mar",
        "mas", "mat", "mau", "mav", "maw", "mda", "mdb", "mde", "mdt", "mdw", "mdz", "msc", "msi", "msp", "mst", "ocx",
        "ops", "pcd", "pif", "pl", "pnp", "prf", "prg", "pst", "reg", "scf", "scr", "sct", "shb", "shs", "tmp", "url",
        "vb", "vbe", "vbs", "vsd", "vsmacros", "vss", "vst", "vsw", "ws", "wsc", "wsf", "wsh",
        // What this desktop runs.
        "sh", "bash", "zsh", "desktop", "appimage", "run", "bin", "jar", "py", "deb", "rpm", "command", "pkg", "dmg",
        "flatpakref", "snap"};
    return extensions;
}

bool VQX3MessagingFileStore::isExecutable(const QString& path) {
    const QFileInfo info(path);
    if (executableFileExtensions().contains(info.suffix().toLower())) {
        return true;
    }
    return info.exists() && info.isFile() &&
           (info.permissions() & (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther));
}
