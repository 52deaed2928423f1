#include "XdgMime.h"

#include "DesktopEntry.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

namespace {

constexpr int ToolTimeoutMs = 10000;

struct ToolResult {
    int status = -1;
    QString output;
};

ToolResult runXdgMime(const QStringList& arguments) {
    QProcess process;
    process.setProgram(QStringLiteral("xdg-mime"));
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForFinished(ToolTimeoutMs) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()).trimmed()};
}

QStringList applicationFolders() {
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (QString& folder : folders) {
        folder = QDir(folder).filePath(QStringLiteral("applications"));
    }
    return folders;
}

// Desktop ids of the entries below one applications folder: "sub/app.desktop" is "sub-app.desktop".
QList<QPair<QString, QString>> entriesIn(const QString& folder) {
    QList<QPair<QString, QString>> entries;
    QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QString id = QDir(folder).relativeFilePath(path);
        id.replace(QLatin1Char('/'), QLatin1Char('-'));
        entries.append({id, path});
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

} // namespace

namespace XdgMime {

int setDefaultSchemeHandler(const QString& scheme, const QString& desktopId) {
    if (scheme.isEmpty() || desktopId.isEmpty()) {
        return -1;
    }
    return runXdgMime({QStringLiteral("default"), desktopId, SchemeHandlerPrefix + scheme}).status;
}

QString defaultSchemeHandler(const QString& scheme) {
    if (scheme.isEmpty()) {
        return {};
    }
    const ToolResult result =
        runXdgMime({QStringLiteral("query"), QStringLiteral("default"), SchemeHandlerPrefix + scheme});
    if (result.status != 0 || result.output.isEmpty()) {
        return {};
    }
    return result.output.section(QLatin1Char('\n'), 0, 0).trimmed();
}

QStringList schemeHandlers(const QString& scheme) {
    QStringList handlers;
    if (scheme.isEmpty()) {
        return handlers;
    }
    const QString mimeType = SchemeHandlerPrefix + scheme;
    QSet<QString> seen;
    for (const QString& folder : applicationFolders()) {
        for (const auto& [id, path] : entriesIn(folder)) {
            if (seen.contains(id)) {
                continue; // an earlier folder's entry of that id hides this one
            }
            seen.insert(id);
            QHash<QString, QString> keys;
            if (!DesktopEntry::readFile(path, &keys, nullptr)) {
                continue;
            }
            if (keys.value(QStringLiteral("Hidden")) == QLatin1String("true")) {
                continue;
            }
            const QStringList types =
                keys.value(QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
            if (types.contains(mimeType)) {
                handlers.append(id);
            }
        }
    }
    return handlers;
}

QString userApplicationsFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("applications"));
}

QString desktopEntryPath(const QString& desktopId) {
    if (desktopId.isEmpty() || desktopId.contains(QLatin1Char('/'))) {
        return {};
    }
    for (const QString& folder : applicationFolders()) {
        const QString direct = QDir(folder).filePath(desktopId);
        if (QFileInfo(direct).isFile()) {
            return direct;
        }
        for (const auto& [id, path] : entriesIn(folder)) {
            if (id == desktopId) {
                return path;
            }
        }
    }
    return {};
}

} // namespace XdgMime
